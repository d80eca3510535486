#pragma once
#include "platform/engine/script.h"

namespace ludo {

// Starts the advertising SDK from the scene that carries it: the banner at the bottom and
// a first interstitial, shown when it is ready.
class Adscript : public engine::Script {
public:
    Adscript();
    void start() override;
    void onInterstitialAdReadyEvent();
};

} // namespace ludo
