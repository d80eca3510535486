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

// Every row is consistent in itself: the turn goes clockwise (RED, BLUE, GREEN, YELLOW)
// round exactly its seated colours, a mover's opponents are the other seated colours, and
// the presentation and set-up lists name the seated colours (or those not seated) only.
TEST(MatchRulesSeating, EachRowIsConsistentWithItsSeatedColours) {
    const std::vector<C> clockwise = {C::Red, C::Blue, C::Green, C::Yellow};
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        const Seating& s = seatingFor(players);
        EXPECT_EQ(s.players, players);
        const std::set<C> seated = asSet(s.seated);
        ASSERT_EQ(seated.size(), static_cast<size_t>(players));
        ASSERT_TRUE(s.first && seated.count(*s.first));
        std::vector<C> order;
        for (C c : clockwise)
            if (seated.count(c)) order.push_back(c);
        for (C c : kAllColours) {
            SCOPED_TRACE(std::string(colourWord(c)));
            if (!seated.count(c)) {
                EXPECT_FALSE(s.next[index(c)]);
                EXPECT_TRUE(s.opponents[index(c)].empty());
                continue;
            }
            const size_t at = std::find(order.begin(), order.end(), c) - order.begin();
            EXPECT_EQ(s.next[index(c)], order[(at + 1) % order.size()]);
            std::set<C> others = seated;
            others.erase(c);
            EXPECT_EQ(asSet(s.opponents[index(c)]), others);
            EXPECT_EQ(s.opponents[index(c)].size(), others.size());
        }
        for (const std::vector<C>* list : {&s.placement, &s.buttons, &s.borders}) {
            EXPECT_EQ(asSet(*list), seated);
            EXPECT_EQ(list->size(), seated.size());
        }
        for (C c : s.hidden)
            EXPECT_FALSE(seated.count(c));
        EXPECT_EQ(s.hidden.size(), 4u - seated.size());
        for (const WinRule& r : s.rules) {
            for (C c : r.finished)
                EXPECT_TRUE(seated.count(c)) << r.line;
            EXPECT_EQ(asSet(r.screens), asSet(r.finished)) << r.line;
        }
    }
    // Any other count seats nobody and has no rule.
    for (int players : {0, 1, 5, -1}) {
        const Seating& s = seatingFor(players);
        EXPECT_TRUE(s.seated.empty() && s.hidden.empty() && s.rules.empty() &&
                    s.placement.empty() && s.buttons.empty() && s.borders.empty())
            << players;
        EXPECT_FALSE(s.first);
        for (C c : kAllColours)
            EXPECT_FALSE(nextColour(c, players) || isSeated(c, players));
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
    EXPECT_EQ(ended[0].screens, (std::vector<C>{C::Red, C::Blue}));
    EXPECT_TRUE(ended[0].ends);
    EXPECT_EQ(ended[0].turnAfter, kNobody);
    // Two players: both colours done give two endings, each sounding over a shown screen.
    auto both = judgeStandings(seatingFor(2), {4, 4, 0, 0}, C::Red, {true, true, false, false});
    ASSERT_EQ(both.size(), 2u);
    for (const Announcement& a : both)
        EXPECT_TRUE(a.winSounds == 1 && a.ends && a.line.empty() && !a.turnAfter);
    EXPECT_EQ(both[0].screens, std::vector<C>{C::Red});
    EXPECT_EQ(both[1].screens, std::vector<C>{C::Green});
}

} // namespace
} // namespace ludo
