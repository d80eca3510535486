#pragma once
#include "board/colours.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ludo {

// One announcement of the standings: when its finished colours (and, where it names any,
// the turn) match, it sounds, shows its win screens, may end the match, logs its line and
// hands the turn on.
struct WinRule {
    struct TurnChange {
        Colour before, after;
    };
    std::vector<Colour> finished;   // the seated colours that have finished
    std::vector<TurnChange> turns;  // the turns it applies on, and where each goes; empty: any
    std::vector<Colour> soundOrder; // a win sound for each of these screens not yet showing
    bool alwaysSounds = false;      // one win sound, whatever the screens show
    std::vector<Colour> screens;    // shown in this order
    std::string_view line;          // logged; empty: no line
    bool ends = false;              // the match is decided: nobody moves any more
};

// Everything about a match that depends on how many play, in one row per player count.
// The board takes its row once, at scene start; no other code asks how many play.
struct Seating {
    int players = 0;
    std::vector<Colour> seated;
    // Set-up: the first side to move (none: the board keeps what it was built with), whether
    // the dice goes to its spot, and the colours whose pieces are hidden.
    std::optional<Colour> first;
    bool diceToFirst = false;
    std::vector<Colour> hidden;
    // The colour the turn passes to, by side to move; none where the turn order has no cell.
    std::array<std::optional<Colour>, kColours> next{};
    // The colours a mover can capture, in the order they are tested, by mover's colour.
    std::array<std::vector<Colour>, kColours> opponents{};
    // Turn preparation: colours tested for the dice placement, whose piece buttons are
    // disabled and whose borders are hidden, each in its own order.
    std::vector<Colour> placement, buttons, borders;
    // Standings: with `eachRuleApplies` every rule whose colours have all finished applies,
    // in order; otherwise the first rule whose colours are exactly the finished ones.
    bool eachRuleApplies = false;
    std::vector<WinRule> rules;
};

// The row for a player count; a count other than 2, 3 and 4 gets the row that seats nobody.
const Seating& seatingFor(int players);

bool isSeated(Colour c, int players);
std::optional<Colour> nextColour(Colour c, int players);

} // namespace ludo
