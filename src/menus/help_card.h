#pragma once
#include "platform/engine/script.h"

namespace ludo {

// "How to play": a card of the game's own rules, over everything, modal like the dialogs.
// It only shows and hides its card: no advert, no sound, no match state and no record line.
class HelpCard : public engine::Script {
public:
    HelpCard();

    engine::GameObject* card = nullptr;

    void showHelp();
    void hideHelp();
};

} // namespace ludo
