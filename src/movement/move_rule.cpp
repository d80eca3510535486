#include "move_rule.h"

namespace ludo {

Move planMove(Side side, Colour c, int pathLength, int steps, int dice, int othersSteps,
              std::optional<Colour> next) {
    const int s = steps, d = dice, left = pathLength - steps;
    const bool myTurn = side == c;
    Move m;
    if (myTurn && left > d) {
        if (s < 1) {
            // Out of the base, only on a six, onto the first block.
            if (s != 0 || d != 6) return m;
            return {Move::Kind::Entry, 0, 1, 1, c, 0};
        }
        // Without a dice value (a press the roll never allowed) nothing walks.
        if (d < 1) return m;
        return {Move::Kind::Normal, s, d, s + d, d == 6 ? std::optional<Colour>(c) : next, 0};
    }
    if (myTurn && left == d && d >= 1) {
        // Home with the exact value: the colour keeps the turn and the piece is done.
        return {Move::Kind::House, s, d, pathLength, c, 0};
    }
    m.kind = othersSteps == 0 && d != 6 ? Move::Kind::StuckPass : Move::Kind::Refused;
    m.turnAfter = m.kind == Move::Kind::StuckPass ? next : std::nullopt;
    m.leftToHouse = left;
    return m;
}

} // namespace ludo
