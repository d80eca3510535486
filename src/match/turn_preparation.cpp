// Closing one turn and opening the next.
#include "game_script.h"
#include "menus/main_menu.h"
#include "platform/ui/button.h"

namespace ludo {

namespace {
// Per player count: the colours tested for placement, whose piece buttons are disabled and
// whose borders are hidden, each in its own order.
struct Presentation {
    // Order matters only in `placement`, where the first colour matching the turn wins; the other
    // two lists are walked to the end.
    std::vector<Colour> placement, buttons, borders;
};

// Any count but 2, 3 or 4 gives null, including the 0 that stands before the menu has chosen. The
// tables are static, so the returned pointer stays valid.
const Presentation* presentationFor(int players) {
    using C = Colour;
    static const Presentation four{{C::Red, C::Green, C::Blue, C::Yellow},
                                   {C::Red, C::Green, C::Blue, C::Yellow},
                                   {C::Red, C::Yellow, C::Blue, C::Green}};
    static const Presentation three{
        {C::Red, C::Yellow, C::Blue}, {C::Red, C::Yellow, C::Blue}, {C::Red, C::Yellow, C::Blue}};
    static const Presentation two{{C::Red, C::Green}, {C::Green, C::Red}, {C::Red, C::Green}};
    switch (players) {
    case 4:
        return &four;
    case 3:
        return &three;
    case 2:
        return &two;
    default:
        return nullptr;
    }
}
} // namespace

// Reached when a piece's walk completes, or straight from movePiece on a passed turn. Either way
// playerTurn must already name the coming colour, since presentationPhase reads it.
void GameScript::InitializeDice() {
    DiceRollButton->interactable = true;
    for (engine::GameObject* face : diceFaces)
        face->setActive(false);
    standingsPhase();
    capturePhase();
    presentationPhase();
    // movePiece takes this as the dice value, and at 0 no piece can leave the base or walk.
    selectDiceNumAnimation = 0;
}

void GameScript::placeFor(Colour c) {
    diceRoll->setPosition(colour(c).diceRollPos->position());
    // Lights one frame and darkens the rest in the same pass.
    for (Colour f : kAllColours)
        colour(f).frame->setActive(f == c);
}

void GameScript::presentationPhase() {
    const Presentation* table = presentationFor(MainMenuScript::howManyPlayers);
    if (!table) return;
    // If playerTurn names no colour in the table, the dice and frames stay as they were.
    for (Colour c : table->placement) {
        if (playerTurn == colourWord(c)) {
            placeFor(c);
            break;
        }
    }
    // Colours outside the table are not touched: with two players only red and green pieces are.
    for (Colour c : table->buttons)
        for (int n = 0; n < kPiecesPerColour; ++n)
            piece(c, n).button->interactable = false;
    for (Colour c : table->borders)
        for (int n = 0; n < kPiecesPerColour; ++n)
            piece(c, n).border->setActive(false);
}

} // namespace ludo
