/*
 * Switches dialog objects on and off and changes scene; both ways out share one helper for the
 * click and the ad request.
 */
#include "dialogs.h"

#include "interstitial.h"
#include "platform/runtime/runtime.h"
#include "presentation/sound_manager.h"

namespace ludo::dialogs {

namespace {
void answer(engine::Script& from) {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(from);
}
} // namespace

void open(engine::GameObject& dialog) {
    audio::play(SoundManagerScript::buttonAudioSource);
    dialog.setActive(true);
}

void close(engine::Script& from, engine::GameObject& dialog) {
    answer(from);
    dialog.setActive(false);
}

void leaveFor(engine::Script& from, const std::string& scene) {
    // Runs before the load is asked for, while `from` still belongs to the current scene.
    answer(from);
    from.engine().loadScene(scene);
}

} // namespace ludo::dialogs
