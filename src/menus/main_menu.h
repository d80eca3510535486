#pragma once
#include "platform/engine/script.h"

namespace ludo {

// The menu: how many people play. The count is the only thing that passes to the board.
class MainMenuScript : public engine::Script {
public:
    MainMenuScript();
    // 0 until the menu sets 2, 3 or 4; kept across every scene load.
    static inline int howManyPlayers = 0;

    void two_player() { choose(2); }
    void three_player() { choose(3); }
    void four_player() { choose(4); }
    void quit();
    void onInterstitialAdReadyEvent();

private:
    void choose(int players);
};

} // namespace ludo
