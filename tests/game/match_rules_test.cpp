// The match rules as plain functions, without a scene: the seating rows, the move command's
// branches, capture and standings.
#include "match/rules.h"
#include "movement/move_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace ludo {
namespace {

using C = Colour;
std::set<C> asSet(const std::vector<C>& v) {
    return {v.begin(), v.end()};
}
std::vector<C> list(std::span<const C> s) {
    return {s.begin(), s.end()};
}

// The turn order as the game's tables give it, checked against what is computed from the
// seated colours: the hand-over by player count, then, for every set of finished colours,
// where the standings send the turn from each side to move (ends: to nobody, from any side;
// a side not listed: no rule applies and the turn stays).
TEST(MatchRulesSeating, TheTurnOrderFollowsTheTablesForEveryCountAndEveryFinishedSet) {
    const C R = C::Red, G = C::Green, B = C::Blue, Y = C::Yellow;
    struct HandOver {
        int players;
        std::array<std::optional<C>, kColours> next; // by side: red, green, blue, yellow
    };
    const HandOver handOvers[] = {
        {2, {G, R, std::nullopt, std::nullopt}},
        {3, {B, std::nullopt, Y, R}},
        {4, {B, Y, G, R}},
    };
    for (const HandOver& h : handOvers)
        for (C c : kAllColours) {
            EXPECT_EQ(nextColour(seatingFor(h.players), c), h.next[index(c)])
                << h.players << " players, after " << colourWord(c);
            EXPECT_EQ(isSeated(seatingFor(h.players), c), h.next[index(c)].has_value());
        }

    struct Standing {
        int players;
        std::vector<C> finished;
        std::vector<std::pair<C, C>> turns; // side to move, the turn after
        bool ends = false;
    };
    const std::vector<Standing> standings = {
        {2, {R}, {}, true},
        {2, {G}, {}, true},
        {2, {R, G}, {}, true},
        {3, {R}, {{R, B}}},
        {3, {B}, {{B, Y}}},
        {3, {Y}, {{Y, R}}},
        {3, {R, B}, {}, true},
        {3, {R, Y}, {}, true},
        {3, {B, Y}, {}, true},
        {3, {R, B, Y}, {}},
        {4, {R}, {{R, B}}},
        {4, {G}, {{G, Y}}},
        {4, {B}, {{B, G}}},
        {4, {Y}, {{Y, R}}},
        {4, {R, G}, {{R, B}, {G, Y}}},
        {4, {R, B}, {{R, G}, {B, G}}},
        {4, {R, Y}, {{R, B}, {Y, B}}},
        {4, {G, B}, {{G, Y}, {B, Y}}},
        {4, {G, Y}, {{G, R}, {Y, R}}},
        {4, {B, Y}, {{B, G}, {Y, R}}},
        {4, {R, G, B}, {}, true},
        {4, {R, G, Y}, {}, true},
        {4, {R, B, Y}, {}, true},
        {4, {G, B, Y}, {}, true},
        {4, {R, G, B, Y}, {}},
    };
    std::array<int, 5> sets{};
    for (const Standing& st : standings) {
        ++sets[st.players];
        const Seating& seating = seatingFor(st.players);
        std::array<int, kColours> inHouse{};
        for (C c : st.finished)
            inHouse[index(c)] = 4;
        for (Side side : {Side{R}, Side{G}, Side{B}, Side{Y}, kNobody}) {
            if (side && !isSeated(seating, *side)) continue;
            SCOPED_TRACE(std::to_string(st.players) + " players, " +
                         std::to_string(st.finished.size()) + " finished, on " +
                         std::string(sideWord(side)));
            const auto applied = judgeStandings(seating, inHouse, side, {});
            const auto turn = std::find_if(st.turns.begin(), st.turns.end(),
                                           [&](const auto& t) { return side == t.first; });
            if (st.ends) {
                ASSERT_FALSE(applied.empty());
                EXPECT_EQ(applied.back().turnAfter, kNobody);
                EXPECT_TRUE(applied.back().ends);
            } else if (turn != st.turns.end()) {
                ASSERT_EQ(applied.size(), 1u);
                EXPECT_EQ(applied[0].turnAfter, Side{turn->second});
                EXPECT_FALSE(applied[0].ends);
            } else {
                EXPECT_TRUE(applied.empty());
            }
        }
    }
    // Every set of finished seated colours is in the table: 2^n - 1 of them.
    EXPECT_EQ(sets[2], 3);
    EXPECT_EQ(sets[3], 7);
    EXPECT_EQ(sets[4], 15);
}

// A mover's opponents are the other seated colours; any other count seats nobody.
TEST(MatchRulesSeating, OpponentsAreTheOtherSeatedColoursAndNoOtherCountSeatsAnyone) {
    for (int players : {2, 3, 4}) {
        const Seating& s = seatingFor(players);
        const std::set<C> seated = asSet(s.seated);
        ASSERT_EQ(seated.size(), static_cast<size_t>(players));
        ASSERT_TRUE(s.first && seated.count(*s.first));
        for (C c : kAllColours) {
            std::set<C> others = seated;
            others.erase(c);
            const std::vector<C> o = opponents(s, c);
            if (!seated.count(c)) {
                EXPECT_TRUE(o.empty());
                continue;
            }
            EXPECT_EQ(asSet(o), others);
            EXPECT_EQ(o.size(), others.size());
        }
        for (const WinRule& r : s.rules) {
            for (C c : r.finished)
                EXPECT_TRUE(seated.count(c)) << r.line;
            EXPECT_EQ(asSet(r.screens), asSet(r.finished)) << r.line;
        }
    }
    for (int players : {0, 1, 5, -1}) {
        const Seating& s = seatingFor(players);
        EXPECT_TRUE(s.seated.empty() && s.rules.empty()) << players;
        EXPECT_FALSE(s.first);
        for (C c : kAllColours)
            EXPECT_FALSE(nextColour(s, c) || isSeated(s, c) || !opponents(s, c).empty());
    }
}

TEST(MatchRulesMove, EveryBranchOfTheMoveCommand) {
    using K = Move::Kind;
    constexpr int L = 57;
    struct Case {
        const char* what;
        Side side;
        int steps, dice, others;
        std::optional<C> next;
        Move expected;
    };
    const Case cases[] = {
        {"entry on a six", C::Red, 0, 6, 0, C::Blue, {K::Entry, 0, 1, 1, C::Red, 0}},
        {"in the base without a six", C::Red, 0, 5, 0, C::Blue, {K::Nothing, 0, 0, 0, {}, 0}},
        {"no dice value", C::Red, 10, 0, 0, C::Blue, {K::Nothing, 0, 0, 0, {}, 0}},
        {"below six passes", C::Red, 10, 4, 0, C::Blue, {K::Normal, 10, 4, 14, C::Blue, 0}},
        {"below six, no next colour", C::Red, 10, 4, 0, {}, {K::Normal, 10, 4, 14, {}, 0}},
        {"a six keeps the turn", C::Red, 10, 6, 0, C::Blue, {K::Normal, 10, 6, 16, C::Red, 0}},
        {"exactly home", C::Red, 54, 3, 5, C::Blue, {K::House, 54, 3, L, C::Red, 0}},
        {"past the house", C::Red, 54, 5, 7, C::Blue, {K::Refused, 0, 0, 0, {}, 3}},
        {"stuck", C::Red, 54, 5, 0, C::Blue, {K::StuckPass, 0, 0, 0, C::Blue, 3}},
        {"stuck on a six", C::Red, 53, 6, 0, C::Blue, {K::Refused, 0, 0, 0, {}, 4}},
        {"not its turn", C::Yellow, 10, 3, 0, C::Blue, {K::StuckPass, 0, 0, 0, C::Blue, 47}},
        {"after the match", kNobody, 10, 3, 9, C::Blue, {K::Refused, 0, 0, 0, {}, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Move m = planMove(c.side, C::Red, L, c.steps, c.dice, c.others, c.next);
        const Move& e = c.expected;
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.turnAfter, e.turnAfter);
        EXPECT_EQ(m.leftToHouse, e.leftToHouse);
        if (e.kind == K::Entry || e.kind == K::Normal || e.kind == K::House) {
            EXPECT_EQ(m.firstBlock, e.firstBlock);
            EXPECT_EQ(m.blocks, e.blocks);
            EXPECT_EQ(m.stepsAfter, e.stepsAfter);
        }
    }
}

// The reason a stuck side is given names the one thing that would have let it move.
TEST(MatchRulesMove, WhyNoPieceMayMove) {
    using K = NoMoveReason::Kind;
    constexpr int L = 57;
    struct Case {
        std::array<int, 4> steps;
        int dice;
        K kind;
        int need;
    } cases[] = {
        {{0, 0, 0, 0}, 3, K::NeedSix, 6},       // nobody out yet
        {{0, 0, L, L}, 5, K::NeedSix, 6},       // the rest are home
        {{L - 2, L, L, L}, 5, K::NeedExact, 2}, // one piece short of the house
        {{L - 1, L - 1, L, L}, 4, K::NeedExact, 1},
        {{L - 1, L - 3, L, L}, 4, K::NoneCanMove, 0}, // two different needs
        {{0, L - 2, L, L}, 5, K::NoneCanMove, 0},     // one in the base, one short
    };
    for (const Case& c : cases) {
        for (int s : c.steps)
            ASSERT_FALSE(mayMove(L, s, c.dice)) << s << " with " << c.dice;
        const NoMoveReason r = whyNoMove(L, c.steps, c.dice);
        EXPECT_EQ(r.kind, c.kind) << c.steps[0] << "," << c.steps[1] << " with " << c.dice;
        EXPECT_EQ(r.need, c.need) << c.steps[0] << "," << c.steps[1] << " with " << c.dice;
    }
}

TEST(MatchRulesCapture, OnlyOpponentsOnTheSameNamedSquareOutsideAStar) {
    std::array<std::string, kPieces> recorded;
    recorded.fill("none");
    const int red1 = 0, green2 = 5, blue1 = 8, blue3 = 10, yellow4 = 15;
    recorded[red1] = "Track 9";
    recorded[green2] = "Track 9";
    recorded[blue1] = "Track 9";
    recorded[blue3] = "Track 9";
    recorded[yellow4] = "Track 10";
    EXPECT_EQ(capturedBy(seatingFor(4), red1, "Track 9", recorded),
              (std::vector<int>{green2, blue1, blue3}));
    // With three players green is not in the match; with none seated nobody is.
    EXPECT_EQ(capturedBy(seatingFor(3), red1, "Track 9", recorded),
              (std::vector<int>{blue1, blue3}));
    EXPECT_TRUE(capturedBy(seatingFor(0), red1, "Track 9", recorded).empty());
    EXPECT_TRUE(capturedBy(seatingFor(3), green2, "Track 9", recorded).empty());
    // No square recorded is no square shared, and a star protects everyone on it.
    EXPECT_TRUE(capturedBy(seatingFor(4), yellow4, "none", recorded).empty());
    recorded.fill("Star");
    EXPECT_TRUE(capturedBy(seatingFor(4), red1, "Star", recorded).empty());
}

TEST(MatchRulesStandings, RulesApplyAgainAndTwoPlayersAlwaysSound) {
    const std::array<bool, 4> noneShowing{}, redShowing{true, false, false, false};
    // Four players, red done and back on its turn: announced again, silent over its screen.
    auto again = judgeStandings(seatingFor(4), {4, 0, 0, 0}, C::Red, redShowing);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].winSounds, 0);
    EXPECT_EQ(again[0].line, "Red Player WON");
    EXPECT_EQ(again[0].turnAfter, C::Blue);
    EXPECT_FALSE(again[0].ends);
    // The same standings on another colour's turn announce nothing.
    EXPECT_TRUE(judgeStandings(seatingFor(4), {4, 0, 0, 0}, C::Green, noneShowing).empty());
    // A counter above four counts as finished; a decided match is decided again.
    auto ended = judgeStandings(seatingFor(3), {5, 0, 4, 0}, kNobody, redShowing);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].winSounds, 1);
    EXPECT_EQ(list(ended[0].screens), (std::vector<C>{C::Red, C::Blue}));
    EXPECT_TRUE(ended[0].ends);
    EXPECT_EQ(ended[0].turnAfter, kNobody);
    // Two players: both colours done give two endings, each sounding over a shown screen.
    auto both = judgeStandings(seatingFor(2), {4, 4, 0, 0}, C::Red, {true, true, false, false});
    ASSERT_EQ(both.size(), 2u);
    for (const Announcement& a : both)
        EXPECT_TRUE(a.winSounds == 1 && a.ends && a.line.empty() && !a.turnAfter);
    EXPECT_EQ(list(both[0].screens), std::vector<C>{C::Red});
    EXPECT_EQ(list(both[1].screens), std::vector<C>{C::Green});
}

} // namespace
} // namespace ludo
