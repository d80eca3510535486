#pragma once
// The match rules as plain functions over the typed state: which pieces may move, where the
// turn goes when nobody can, who is sent home, and what the standings announce. The board
// controller applies their results to the scene.
#include "seating.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ludo {

// A piece may move d steps when it stands on its path, is not yet home, and d does not
// carry it past the house (exactly onto the house is fine); on a six a piece in its base
// may come out too.
inline bool mayMove(int pathLength, int steps, int dice) {
    const int left = pathLength - steps;
    return (left > 0 && steps >= 1 && left >= dice) || (dice == 6 && steps == 0);
}

// Why none of a side's pieces may move with this roll, for the player and the announcer:
// every piece still to play waits in the base (it needs a six), every one stands on the path
// and overshoots the house by the same exact need, or anything else (no piece can move d).
struct NoMoveReason {
    enum class Kind { NeedSix, NeedExact, NoneCanMove };
    Kind kind = Kind::NoneCanMove;
    int need = 0; // NeedExact: the number that brings a piece into the house
};
// `steps` are the side's four step counts on a path of `pathLength` blocks; call it only when
// mayMove is false for all four.
NoMoveReason whyNoMove(int pathLength, const std::array<int, 4>& steps, int dice);

// A colour has finished once its house counter reaches its number of pieces.
constexpr bool finished(int inHouse) {
    return inHouse >= kPiecesPerColour;
}

// Red and green movers are logged each time the capture phase judges them.
bool moverIsLogged(Colour c);

// The opposing pieces that a mover standing on `block` sends home, in the order they go.
// Blocks are told apart by name; nobody is captured on a "Star", and "none" (no block
// recorded) is no square at all.
std::vector<int> capturedBy(const Seating& seating, int mover, std::string_view block,
                            const std::array<std::string, kPieces>& recorded);

// One applied standings rule, as the board carries it out.
struct Announcement {
    int winSounds = 0;
    std::span<const Colour>
        screens; // the rule's own list: the seating rows live as long as the game
    bool ends = false;
    std::string_view line;
    Side turnAfter;
};
// The rules that apply for these house counters, this side to move and these win screens
// showing (red, green, blue, yellow), in the order they apply.
std::vector<Announcement> judgeStandings(const Seating& seating,
                                         const std::array<int, kColours>& inHouse, Side side,
                                         const std::array<bool, kColours>& screenShowing);

} // namespace ludo
