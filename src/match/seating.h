#pragma once
#include "board/colours.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ludo {

// A set of colours as bits (1 << index): the turn order and the standings are worked out
// after every walk, over sets that fit in a word.
using ColourSet = unsigned;
constexpr ColourSet bit(Colour c) {
    return 1u << index(c);
}

// One announcement of the standings: when its finished colours match (and, unless it ends
// the match, the side to move is one of them), it sounds, shows its win screens, may end the
// match, logs its line and hands the turn on to the next seated colour, clockwise, that has
// not finished.
struct WinRule {
    std::vector<Colour> finished;   // the seated colours that have finished
    std::vector<Colour> soundOrder; // a win sound for each of these screens not yet showing
    bool alwaysSounds = false;      // one win sound, whatever the screens show
    std::vector<Colour> screens;    // shown in this order
    std::string_view line;          // logged; empty: no line
    bool ends = false;              // the match is decided: nobody moves any more
    ColourSet finishedSet = 0;      // `finished`, made with the row
};

// What differs by how many play, in one row per player count; everything else about the
// seats (the turn order, opponents, the colours left out) is computed from it below. The
// board takes its row once, at scene start; no other code asks how many play.
struct Seating {
    std::vector<Colour> seated; // in the order of the piece table
    ColourSet seatedSet = 0;    // the same, made with the row
    // Set-up: the first side to move (none: the board keeps what it was built with) and
    // whether the dice goes to its spot.
    std::optional<Colour> first;
    bool diceToFirst = false;
    // Standings: with `eachRuleApplies` every rule whose colours have all finished applies,
    // in order; otherwise the first rule whose colours are exactly the finished ones.
    bool eachRuleApplies = false;
    std::vector<WinRule> rules;
};

// The row for a player count; a count other than 2, 3 and 4 gets the row that seats nobody.
const Seating& seatingFor(int players);

inline bool isSeated(const Seating& seating, Colour c) {
    return (seating.seatedSet & bit(c)) != 0;
}
// The turn order: the next seated colour clockwise (red, blue, green, yellow) after `c` that
// is not among `finished`; none when `c` is not seated or every other seated colour finished.
std::optional<Colour> nextColour(const Seating& seating, Colour c, ColourSet finished = 0);
// The colours a mover of colour `c` can capture, in the order they are tested: the other
// seated colours, none for a colour not seated. Visited in place (this runs after every walk),
// or listed.
template <class Visit> void forEachOpponent(const Seating& seating, Colour c, Visit visit) {
    if (!isSeated(seating, c)) return;
    for (Colour o : seating.seated)
        if (o != c) visit(o);
}
std::vector<Colour> opponents(const Seating& seating, Colour c);

} // namespace ludo
