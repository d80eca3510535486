#pragma once
// What a move command does with its piece, decided from the typed state alone.
#include "board/colours.h"

#include <optional>

namespace ludo {

struct Move {
    enum class Kind {
        Entry,     // out of the base onto the first block, on a six
        Normal,    // along the path
        House,     // exactly into the house
        Nothing,   // a press the rules never allow: nothing moves, nothing is said
        Refused,   // the piece cannot move: "You need ... to enter into the house."
        StuckPass, // refused, and its colour has nothing else out: the turn passes at once
    };
    Kind kind = Kind::Nothing;
    int firstBlock = 0; // the walk steps on blocks firstBlock .. firstBlock + blocks - 1
    int blocks = 0;
    int stepsAfter = 0;
    std::optional<Colour> turnAfter; // none: the side to move stays as it is
    int leftToHouse = 0;             // for the refusal's line
};

// The move of a piece of colour `c` at step count `steps` on a path of `pathLength` blocks
// with this dice value; `othersSteps` is the sum of its colour's other three step counts
// and `next` the colour the turn passes to (none where there is no next colour).
Move planMove(Side side, Colour c, int pathLength, int steps, int dice, int othersSteps,
              std::optional<Colour> next);

} // namespace ludo
