// The board's two dialogs: leaving the match, and the end of it.
#include "interstitial.h"
#include "match/game_script.h"
#include "platform/engine/engine.h"
#include "presentation/sound_manager.h"

namespace ludo {

namespace {
// Every answer in a dialog sounds the button, then asks for an interstitial before it acts.
void answer(GameScript& g) {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(g);
}
} // namespace

void GameScript::ExitMethod() {
    audio::play(SoundManagerScript::buttonAudioSource);
    confirmScreen->setActive(true);
}

void GameScript::yesMethod() {
    answer(*this);
    engine().loadScene("Main Menu");
}

void GameScript::noMethod() {
    answer(*this);
    confirmScreen->setActive(false);
}

void GameScript::yesGameCompleted() {
    answer(*this);
    engine().loadScene("Ludo");
}

void GameScript::noGameCompleted() {
    answer(*this);
    engine().loadScene("Main Menu");
}

void GameScript::onInterstitialAdReadyEvent() {
    showInterstitial(*this);
}

} // namespace ludo
