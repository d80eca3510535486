// The first half of a turn: the roll, and 0.8 s later the pieces that may move.
#include "game_script.h"
#include "menus/main_menu.h"
#include "platform/ui/button.h"
#include "presentation/sound_manager.h"

namespace ludo {

namespace {
// A piece may move d steps when it stands on its path, is not yet home, and d does not
// carry it past the house (exactly onto the house is fine).
bool eligible(int pathLength, int steps, int dice) {
    const int left = pathLength - steps;
    return left > 0 && steps >= 1 && left >= dice;
}

void highlight(PieceState& p, bool on) {
    p.border->setActive(on);
    p.button->interactable = on;
}
} // namespace

void GameScript::DiceRoll() {
    audio::play(SoundManagerScript::diceAudioSource);
    DiceRollButton->interactable = false;
    selectDiceNumAnimation = randomNo.range(1, 7);
    for (int k = 0; k < 6; ++k)
        diceFaces[k]->setActive(k + 1 == selectDiceNumAnimation);
    startRoutine("PlayersNotInitialized");
}

void GameScript::PlayersNotInitialized() {
    std::optional<Colour> side;
    for (Colour c : {Colour::Red, Colour::Blue, Colour::Green, Colour::Yellow})
        if (playerTurn == colourWord(c)) side = c;
    if (!side) return; // the match is decided: nothing more happens on this roll

    const Colour c = *side;
    const int length = pathLength(c), dice = selectDiceNumAnimation;
    for (int n = 0; n < kPiecesPerColour; ++n) {
        PieceState& p = piece(c, n);
        highlight(p, eligible(length, p.steps, dice));
    }
    if (dice == 6)
        for (int n = 0; n < kPiecesPerColour; ++n)
            if (piece(c, n).steps == 0) highlight(piece(c, n), true);

    for (int n = 0; n < kPiecesPerColour; ++n)
        if (piece(c, n).border->showing()) return; // the player picks a highlighted piece

    // No piece can move: the turn passes.
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).button->interactable = false;
    if (std::optional<Colour> next = nextColour(c, MainMenuScript::howManyPlayers)) {
        playerTurn = std::string(colourWord(*next));
        InitializeDice();
    }
}

} // namespace ludo
