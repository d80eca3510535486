// The turn loop on the board: the roll, the pieces that may move, and closing one turn to
// open the next (standings, captures, presentation).
#include "game_script.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "presentation/sound_manager.h"
#include "rules.h"
#include "tracking/block_names.h"
#include "tracking/piece_tracker.h"

#include <algorithm>

namespace ludo {

void GameScript::DiceRoll() {
    audio::play(SoundManagerScript::diceAudioSource);
    DiceRollButton->interactable = false;
    selectDiceNumAnimation = randomNo.range(1, 7);
    ++faces[static_cast<size_t>(selectDiceNumAnimation - 1)];
    for (int k = 0; k < 6; ++k)
        diceFaces[k]->setActive(k + 1 == selectDiceNumAnimation);
    startRoutine(*eligibility_);
}

void GameScript::PlayersNotInitialized() {
    if (!side_) return; // the match is decided: nothing more happens on this roll
    const Colour c = *side_;
    const int length = pathLength(c);
    for (int n = 0; n < kPiecesPerColour; ++n) {
        PieceState& p = piece(c, n);
        const bool on = mayMove(length, p.steps, selectDiceNumAnimation);
        p.border->setActive(on);
        p.button->interactable = on;
    }
    for (int n = 0; n < kPiecesPerColour; ++n)
        if (piece(c, n).border->showing()) return; // the player picks a highlighted piece

    // No piece can move: the turn passes.
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).button->interactable = false;
    if (const std::optional<Colour> next = nextColour(*seating, c)) {
        setSide(*next);
        InitializeDice();
    }
}

void GameScript::InitializeDice() {
    DiceRollButton->interactable = true;
    for (engine::GameObject* face : diceFaces)
        face->setActive(false);
    standingsPhase();
    capturePhase();
    presentationPhase();
    selectDiceNumAnimation = 0;
}

void GameScript::standingsPhase() {
    std::array<int, kColours> inHouse{};
    std::array<bool, kColours> showing{};
    for (Colour c : kAllColours) {
        inHouse[index(c)] = colour(c).totalInHouse;
        // A rule sounds only over the screens of colours it finds finished: the others are
        // never asked about, and most walks end with nobody finished.
        showing[index(c)] = finished(inHouse[index(c)]) && colour(c).screen->showing();
    }
    for (const Announcement& a : judgeStandings(*seating, inHouse, side_, showing)) {
        for (int k = 0; k < a.winSounds; ++k)
            audio::play(SoundManagerScript::winAudioSource);
        for (Colour c : a.screens) {
            colour(c).screen->setActive(true);
            if (std::find(finishOrder.begin(), finishOrder.end(), c) == finishOrder.end())
                finishOrder.push_back(c);
        }
        if (a.ends) startRoutine(*gameCompleted_);
        if (!a.line.empty()) engine().log().info(std::string(a.line));
        setSide(a.turnAfter);
    }
}

void GameScript::GameCompletedRoutine() {
    gameCompletedScreen->setActive(true);
}

void GameScript::capturePhase() {
    if (!mover_) return; // nobody has moved yet
    const int mover = *mover_;
    const Colour c = pieceColour(mover);
    if (moverIsLogged(c)) {
        logLine_.assign("currentPlayerName = ").append(currentPlayerName);
        engine().log().info(logLine_);
    }
    currentPlayer = PieceTracker::colName[mover];
    for (int p : capturedBy(*seating, mover, currentPlayer, PieceTracker::colName)) {
        audio::play(SoundManagerScript::dismissalAudioSource);
        pieces[p].object->setPosition(pieces[p].startPos);
        PieceTracker::colName[p] = std::string(kNoBlock);
        pieces[p].steps = 0;
        setSide(c);
    }
}

void GameScript::placeFor(Colour c) {
    diceRoll->setPosition(colour(c).diceRollPos->position());
    for (Colour f : kAllColours)
        colour(f).frame->setActive(f == c);
}

void GameScript::presentationPhase() {
    if (side_ && isSeated(*seating, *side_)) placeFor(*side_);
    for (Colour c : seating->seated)
        for (int n = 0; n < kPiecesPerColour; ++n) {
            piece(c, n).button->interactable = false;
            piece(c, n).border->setActive(false);
        }
}

} // namespace ludo
