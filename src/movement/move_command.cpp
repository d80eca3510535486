// The sixteen move commands redPlayerI_UI ... yellowPlayerIV_UI: one implementation.
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "move_request.h"
#include "platform/engine/engine.h"
#include "platform/ui/button.h"
#include "presentation/sound_manager.h"

namespace ludo {

// Compares the blocks left, length - s, with the dice value d, and picks a walk, an entry into the
// house or a refusal. A walk settles playerTurn here, before the piece moves; InitializeDice then
// runs on arrival and sets the dice up for that colour.
void GameScript::movePiece(int p) {
    const Colour c = pieceColour(p);
    PieceState& self = pieces[p];
    ColourState& col = colour(c);
    const int length = pathLength(c), s = self.steps, d = selectDiceNumAnimation;
    const bool myTurn = playerTurn == colourWord(c);

    audio::play(SoundManagerScript::playerAudioSource);
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).border->setActive(false);
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).button->interactable = false;

    // Indices stay within the path because the walking branches only ask for ranges ending at or
    // before `length`.
    auto blocks = [&](int from, int count) {
        std::vector<engine::Vec3> points;
        for (int k = from; k < from + count; ++k)
            points.push_back(col.movementBlocks[k]->position());
        return points;
    };
    // With 4 blocks left, a 3 walks on, a 4 goes home below and a 5 falls through to the refusal.
    if (myTurn && length - s > d) {
        if (s < 1) {
            // Out of the base, only on a six, onto the first block.
            if (s != 0 || d != 6) return;
            auto points = blocks(0, 1);
            self.steps = 1;
            playerTurn = std::string(colourWord(c));
            currentPlayerName = pieceName(p);
            requestMove(*self.object, points, owner());
            return;
        }
        // Without a dice value (a press the roll never allowed) nothing walks.
        if (d < 1) return;
        // `steps` counts blocks already entered, so index s is the next one: from 5, a roll of 3
        // walks blocks 5, 6 and 7 and leaves steps at 8.
        auto points = blocks(s, d);
        self.steps = s + d;
        // A six keeps the turn. Otherwise it passes on, or stays put if nextColour has none to
        // give.
        if (d == 6)
            playerTurn = std::string(colourWord(c));
        else if (auto next = nextColour(c, MainMenuScript::howManyPlayers))
            playerTurn = std::string(colourWord(*next));
        currentPlayerName = pieceName(p);
        requestMove(*self.object, points, owner());
        return;
    }
    if (myTurn && length - s == d && d >= 1) {
        // Home with the exact value: the colour keeps the turn and the piece is done.
        auto points = blocks(s, d);
        self.steps = length;
        playerTurn = std::string(colourWord(c));
        requestMove(*self.object, points, owner());
        ++col.totalInHouse;
        engine().log().info("Cool !!");
        // presentationPhase switches `interactable`, not `enabled`, so it does not undo this.
        self.button->enabled = false;
        return;
    }
    engine().log().info("You need " + std::to_string(length - s) + " to enter into the house.");
    int others = 0;
    for (int n = 0; n < kPiecesPerColour; ++n)
        if (n != pieceNumeral(p)) others += piece(c, n).steps;
    if (others == 0 && d != 6) {
        if (auto next = nextColour(c, MainMenuScript::howManyPlayers))
            playerTurn = std::string(colourWord(*next));
        // No walk was requested, so no tween will call this on arrival. It follows the change of
        // playerTurn because the dice is placed by it.
        InitializeDice();
    }
}

} // namespace ludo
