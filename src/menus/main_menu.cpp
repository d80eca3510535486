/*
 * Turns a menu press into a player count held in a static, then loads the board scene, where the
 * count selects the presentation tables and the turn order.
 */
#include "main_menu.h"

#include "interstitial.h"
#include "platform/runtime/runtime.h"
#include "presentation/sound_manager.h"

namespace ludo {

MainMenuScript::MainMenuScript() {
    operation("two_player", [this] { two_player(); });
    operation("three_player", [this] { three_player(); });
    operation("four_player", [this] { four_player(); });
    operation("quit", [this] { quit(); });
    operation("onInterstitialAdReadyEvent", [this] { onInterstitialAdReadyEvent(); });
}

void MainMenuScript::choose(int players) {
    requestInterstitial(*this);
    audio::play(SoundManagerScript::buttonAudioSource);
    // Stored before the load is requested, so the board's code finds the new count.
    howManyPlayers = players;
    engine().loadScene("Ludo");
}

void MainMenuScript::quit() {
    audio::play(SoundManagerScript::buttonAudioSource);
    engine().quit();
}

void MainMenuScript::onInterstitialAdReadyEvent() {
    showInterstitial(*this);
}

} // namespace ludo
