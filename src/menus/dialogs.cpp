// The board's two dialogs: leaving the match, and the end of it.
#include "interstitial.h"
#include "match/game_script.h"
#include "platform/engine/engine.h"
#include "presentation/sound_manager.h"

namespace ludo {

void GameScript::ExitMethod() {
    audio::play(SoundManagerScript::buttonAudioSource);
    confirmScreen->setActive(true);
}

void GameScript::yesMethod() {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(*this);
    engine().loadScene("Main Menu");
}

void GameScript::noMethod() {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(*this);
    confirmScreen->setActive(false);
}

void GameScript::yesGameCompleted() {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(*this);
    engine().loadScene("Ludo");
}

void GameScript::noGameCompleted() {
    audio::play(SoundManagerScript::buttonAudioSource);
    requestInterstitial(*this);
    engine().loadScene("Main Menu");
}

void GameScript::onInterstitialAdReadyEvent() {
    showInterstitial(*this);
}

} // namespace ludo
