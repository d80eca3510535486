#include "seating.h"

namespace ludo {

namespace {
using C = Colour;
constexpr C R = C::Red, G = C::Green, B = C::Blue, Y = C::Yellow;

Seating four() {
    Seating s;
    s.players = 4;
    s.seated = {R, G, B, Y};
    s.first = R;
    s.diceToFirst = true;
    s.next = {B, Y, G, R}; // by side to move: red, green, blue, yellow
    s.opponents = {{{G, B, Y}, {R, B, Y}, {R, G, Y}, {R, G, B}}};
    s.placement = {R, G, B, Y};
    s.buttons = {R, G, B, Y};
    s.borders = {R, Y, B, G};
    s.rules = {
        {{R}, {{R, B}}, {R}, false, {R}, "Red Player WON", false},
        {{B}, {{B, G}}, {B}, false, {B}, "Blue Player WON", false},
        {{G}, {{G, Y}}, {G}, false, {G}, "Green Player WON", false},
        {{Y}, {{Y, R}}, {Y}, false, {Y}, "Yellow Player WON", false},
        {{R, B}, {{R, G}, {B, G}}, {R, B}, false, {R, B}, "RED & BLUE - ALREADY WON", false},
        {{G, B}, {{G, Y}, {B, Y}}, {B, G}, false, {B, G}, "GREEN & BLUE - ALREADY WON", false},
        {{G, Y}, {{G, R}, {Y, R}}, {G, Y}, false, {G, Y}, "GREEN & YELLOW - ALREADY WON", false},
        {{R, Y}, {{R, B}, {Y, B}}, {R, Y}, false, {R, Y}, "YELLOW & RED - ALREADY WON", false},
        {{B, Y}, {{B, G}, {Y, R}}, {Y, B}, false, {Y, B}, "BLUE & YELLOW - ALREADY WON", false},
        {{R, G}, {{R, B}, {G, Y}}, {R, G}, false, {R, G}, "RED & GREEN - ALREADY WON", false},
        {{R, G, B}, {}, {R, G, B}, false, {R, G, B}, {}, true},
        {{R, G, Y}, {}, {R, G, Y}, false, {R, G, Y}, {}, true},
        {{G, B, Y}, {}, {B, G, Y}, false, {B, G, Y}, {}, true},
        {{R, B, Y}, {}, {B, R, Y}, false, {B, R, Y}, {}, true},
    };
    return s;
}

Seating three() {
    Seating s;
    s.players = 3;
    s.seated = {R, B, Y};
    s.first = Y;
    s.diceToFirst = true;
    s.hidden = {G};
    s.next = {B, std::nullopt, Y, R};
    s.opponents = {{{Y, B}, {}, {R, Y}, {R, B}}};
    s.placement = {R, Y, B};
    s.buttons = {R, Y, B};
    s.borders = {R, Y, B};
    s.rules = {
        {{R}, {{R, B}}, {R}, false, {R}, "Red Player WON", false},
        {{B}, {{B, Y}}, {B}, false, {B}, "Blue Player WON", false},
        {{Y}, {{Y, R}}, {Y}, false, {Y}, "Yellow Player WON", false},
        {{B, Y}, {}, {B, Y}, false, {Y, B}, "GAME ENDED", true},
        {{R, B}, {}, {R, B}, false, {R, B}, "GAME ENDED", true},
        {{R, Y}, {}, {Y, R}, false, {R, Y}, "GAME ENDED", true},
    };
    return s;
}

Seating two() {
    Seating s;
    s.players = 2;
    s.seated = {R, G};
    s.first = R;
    s.diceToFirst = false; // the dice stays where the scene put it until the first turn
    s.hidden = {B, Y};
    s.next = {G, R, std::nullopt, std::nullopt};
    s.opponents = {{{G}, {R}, {}, {}}};
    s.placement = {R, G};
    s.buttons = {G, R};
    s.borders = {R, G};
    // Either colour finishing ends the match at once, and always with the win sound.
    s.eachRuleApplies = true;
    s.rules = {
        {{R}, {}, {}, true, {R}, {}, true},
        {{G}, {}, {}, true, {G}, {}, true},
    };
    return s;
}
} // namespace

const Seating& seatingFor(int players) {
    // Any other count (a board started without the menu) seats nobody and plays no rule.
    static const Seating rows[] = {Seating{}, two(), three(), four()};
    return players >= 2 && players <= 4 ? rows[players - 1] : rows[0];
}

bool isSeated(Colour c, int players) {
    for (Colour s : seatingFor(players).seated)
        if (s == c) return true;
    return false;
}

std::optional<Colour> nextColour(Colour c, int players) {
    return seatingFor(players).next[index(c)];
}

} // namespace ludo
