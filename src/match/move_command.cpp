// The sixteen move commands redPlayerI_UI ... yellowPlayerIV_UI: one implementation.
#include "game_script.h"
#include "movement/move_request.h"
#include "movement/move_rule.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "presentation/sound_manager.h"

#include <cassert>

namespace ludo {

// Borders and buttons are switched off first, then planMove decides and one of three outcomes
// follows: nothing, a refusal that may pass the turn, or a walk.
void GameScript::movePiece(int p) {
    const Colour c = pieceColour(p);
    PieceState& self = pieces[p];
    ColourState& col = colour(c);
    const int length = pathLength(c);

    audio::play(SoundManagerScript::playerAudioSource);
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).border->setActive(false);
    for (int n = 0; n < kPiecesPerColour; ++n)
        piece(c, n).button->interactable = false;

    // Step counts are never negative, so a sum of 0 tells planMove that the other three pieces all
    // wait in the base.
    int others = 0;
    for (int n = 0; n < kPiecesPerColour; ++n)
        if (n != pieceNumeral(p)) others += piece(c, n).steps;
    const Move m = planMove(side_, c, length, self.steps, selectDiceNumAnimation, others,
                            nextColour(*seating, c));
    using K = Move::Kind;
    if (m.kind == K::Nothing) return;
    if (m.kind == K::Refused || m.kind == K::StuckPass) {
        engine().log().info("You need " + std::to_string(m.leftToHouse) +
                            " to enter into the house.");
        if (m.kind == K::StuckPass) {
            // The side is set first because InitializeDice judges the standings and places the
            // dice for whichever side is current.
            if (m.turnAfter) setSide(*m.turnAfter);
            InitializeDice();
        }
        return;
    }

    // The points are read before the step count changes.
    std::vector<engine::Vec3>& points = walkPoints_;
    points.clear();
    // With firstBlock 5 and blocks 3 the walk visits blocks 5, 6 and 7.
    for (int k = m.firstBlock; k < m.firstBlock + m.blocks; ++k)
        points.push_back(col.movementBlocks[k]->position());
    self.steps = m.stepsAfter;
    assert(self.steps >= 0 && self.steps <= length);
    if (m.turnAfter) setSide(*m.turnAfter);
    // A piece entering the house is not recorded, so capturePhase keeps judging the piece that
    // moved before it.
    if (m.kind != K::House) setMover(p);
    assert(runtime::of(*this).tweens().count() == 0 && "one walk at a time");
    requestMove(*self.object, points, owner());
    if (m.kind == K::House) {
        ++col.totalInHouse;
        engine().log().info("Cool !!");
        // The turn loop rewrites interactable every turn but leaves enabled alone.
        self.button->enabled = false;
    }
}

} // namespace ludo
