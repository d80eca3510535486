#pragma once

namespace engine {
class Script;
}

namespace ludo {

// Loads an interstitial and subscribes the script's onInterstitialAdReadyEvent to show it
// when it is ready. The handler only asks the SDK to show the ad: it touches nothing of
// the script, so it stays safe after the script's scene is gone.
void requestInterstitial(engine::Script& requester);
// What every onInterstitialAdReadyEvent does.
void showInterstitial(engine::Script& from);

} // namespace ludo
