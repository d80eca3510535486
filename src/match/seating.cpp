/*
 * Builds one constant row per player count, holding who sits, who begins and which standings rules
 * apply, and answers turn order and opponents from it. The rows are written by hand as colour
 * lists, then withSets derives the bit sets that isSeated, nextColour and the standings compare.
 * seatingFor makes all rows on its first call and returns references to them, so a caller may keep
 * a pointer for the rest of the program.
 */
#include "seating.h"

#include <algorithm>
#include <cassert>

namespace ludo {

namespace {
using C = Colour;
constexpr C R = C::Red, G = C::Green, B = C::Blue, Y = C::Yellow;

Seating four() {
    Seating s;
    s.seated = {R, G, B, Y};
    s.first = R;
    s.diceToFirst = true;
    // Rules here match an exact set, so with red and blue finished the pair's row applies and
    // red's own row does not.
    s.rules = {
        {{R}, {R}, false, {R}, "Red Player WON", false},
        {{B}, {B}, false, {B}, "Blue Player WON", false},
        {{G}, {G}, false, {G}, "Green Player WON", false},
        {{Y}, {Y}, false, {Y}, "Yellow Player WON", false},
        {{R, B}, {R, B}, false, {R, B}, "RED & BLUE - ALREADY WON", false},
        {{G, B}, {B, G}, false, {B, G}, "GREEN & BLUE - ALREADY WON", false},
        {{G, Y}, {G, Y}, false, {G, Y}, "GREEN & YELLOW - ALREADY WON", false},
        {{R, Y}, {R, Y}, false, {R, Y}, "YELLOW & RED - ALREADY WON", false},
        {{B, Y}, {Y, B}, false, {Y, B}, "BLUE & YELLOW - ALREADY WON", false},
        {{R, G}, {R, G}, false, {R, G}, "RED & GREEN - ALREADY WON", false},
        {{R, G, B}, {R, G, B}, false, {R, G, B}, {}, true},
        {{R, G, Y}, {R, G, Y}, false, {R, G, Y}, {}, true},
        {{G, B, Y}, {B, G, Y}, false, {B, G, Y}, {}, true},
        {{R, B, Y}, {B, R, Y}, false, {B, R, Y}, {}, true},
    };
    return s;
}

Seating three() {
    Seating s;
    s.seated = {R, B, Y};
    s.first = Y;
    s.diceToFirst = true;
    // Green is not seated, and two finished colours out of three decide the match, so every pair
    // ends it.
    s.rules = {
        {{R}, {R}, false, {R}, "Red Player WON", false},
        {{B}, {B}, false, {B}, "Blue Player WON", false},
        {{Y}, {Y}, false, {Y}, "Yellow Player WON", false},
        {{B, Y}, {B, Y}, false, {Y, B}, "GAME ENDED", true},
        {{R, B}, {R, B}, false, {R, B}, "GAME ENDED", true},
        {{R, Y}, {Y, R}, false, {R, Y}, "GAME ENDED", true},
    };
    return s;
}

Seating two() {
    Seating s;
    s.seated = {R, G};
    s.first = R;
    s.diceToFirst = false; // the dice stays where the scene put it until the first turn
    // Either colour finishing ends the match at once, and always with the win sound.
    s.eachRuleApplies = true;
    // The sound list is empty, so alwaysSounds gives one sound per rule.
    s.rules = {
        {{R}, {}, true, {R}, {}, true},
        {{G}, {}, true, {G}, {}, true},
    };
    return s;
}

Seating withSets(Seating s) {
    for (Colour c : s.seated)
        s.seatedSet |= bit(c);
    for (WinRule& r : s.rules) {
        for (Colour c : r.finished)
            r.finishedSet |= bit(c);
        assert(r.finishedSet != 0 && "the standings skip judging while nobody has finished");
    }
    return s;
}
} // namespace

const Seating& seatingFor(int players) {
    // Any other count (a board started without the menu) seats nobody and plays no rule.
    static const Seating rows[] = {Seating{}, withSets(two()), withSets(three()), withSets(four())};
    // The index is players - 1 because row 0 is the empty seating: 2 gives rows[1], 4 gives
    // rows[3].
    return players >= 2 && players <= 4 ? rows[players - 1] : rows[0];
}

std::optional<Colour> nextColour(const Seating& seating, Colour c, ColourSet finished) {
    static constexpr std::array<Colour, kColours> kClockwise = {R, B, G, Y};
    if (!isSeated(seating, c)) return std::nullopt;
    const ColourSet open = seating.seatedSet & ~finished;
    const size_t at = std::find(kClockwise.begin(), kClockwise.end(), c) - kClockwise.begin();
    // Starting at 1 keeps c itself from being returned. With four seated, green at place 2 and
    // yellow finished, k = 1 skips yellow and k = 2 wraps to place 0, red.
    for (size_t k = 1; k < kClockwise.size(); ++k) {
        const Colour n = kClockwise[(at + k) % kClockwise.size()];
        if (open & bit(n)) return n;
    }
    return std::nullopt;
}

// The order is that of the seated list, not clockwise: blue among four gets red, green, yellow.
std::vector<Colour> opponents(const Seating& seating, Colour c) {
    std::vector<Colour> out;
    forEachOpponent(seating, c, [&out](Colour o) { out.push_back(o); });
    return out;
}

} // namespace ludo
