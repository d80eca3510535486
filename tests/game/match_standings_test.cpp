// Standings: announcing finished colours, skipping them, and ending the match.
#include "match_helpers.h"

namespace ludo::test {
namespace {

using C = Colour;

// One row describes a board state set up by hand and what a single InitializeDice call must make
// of it. The fields up to turnBefore are input, the rest are the expected results.
struct Case {
    int players;
    std::array<int, 4> inHouse; // red, green, blue, yellow
    std::vector<C> showing;     // win screens already shown
    const char* turnBefore;
    // Plays of the win sound during that one call. Where a rule fires with three or four players,
    // it equals the finished colours whose screen was not yet showing: red and blue done with only
    // red's screen up gives 1.
    int winPlays;
    std::vector<C> shownAfter;
    const char* line; // nullptr: none
    const char* turnAfter;
    int completions; // game-completed routines launched
};

// Names the failing row in the test output. The screens already shown are left out, so rows that
// differ only in them read alike: the first two four-player rows both give "4 players, in house 4
// 0 0 0, turn RED".
std::string describe(const Case& c) {
    std::string s = std::to_string(c.players) + " players, in house";
    for (int n : c.inHouse)
        s += " " + std::to_string(n);
    return s + ", turn " + c.turnBefore;
}

// Runs one row on a game of its own, so no screen, log line or pending routine carries over from
// the row before. The counters are written directly and no piece is moved, which lets a row hold
// states that play would hardly reach, such as a count of 5.
void check(const Case& c) {
    SCOPED_TRACE(describe(c));
    Game game;
    GameScript& g = game.board(c.players);
    for (C col : kAllColours)
        g.colour(col).totalInHouse = c.inHouse[index(col)];
    // The board starts with every win screen hidden, so after this loop exactly the listed ones
    // are up.
    for (C col : c.showing)
        g.colour(col).screen->setActive(true);
    g.setSide(sideOf(c.turnBefore));
    // Sounds and log lines are dropped last, just before the call, so the checks below count only
    // what InitializeDice itself causes.
    game.clearPlays();
    game.log->lines.clear();

    g.InitializeDice();
    EXPECT_EQ(game.plays("win"), c.winPlays);
    // All four colours are compared, so a screen that opens for the wrong colour fails the row
    // just as a missing one does.
    for (C col : kAllColours)
        EXPECT_EQ(g.colour(col).screen->showing(),
                  std::find(c.shownAfter.begin(), c.shownAfter.end(), col) != c.shownAfter.end())
            << colourWord(col);
    // The whole log is compared, so an extra line fails too, and a null line demands an empty log.
    EXPECT_EQ(game.log->lines,
              c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    EXPECT_EQ(g.playerTurn, c.turnAfter);
    // The dice is checked only when the expected turn names a colour and somebody is seated. With
    // no player count the turn word stays, but the dice is not moved to that colour's spot.
    if (std::optional<C> next = colourFromWord(c.turnAfter); next && c.players != 0) {
        EXPECT_EQ(g.diceRoll->position(), g.colour(*next).diceRollPos->position());
    }
    // Must be read before the clock advances, while the routines launched by the call are still
    // waiting.
    EXPECT_EQ(game.engine->routineCount(), static_cast<size_t>(c.completions));

    // The dialog comes 1.5 s after a game-ending call, and never otherwise.
    game.seconds(1.4);
    EXPECT_FALSE(g.gameCompletedScreen->showing());
    // Brings the clock to 1.6 s, just past the delay, so the two checks bracket the 1.5 s from
    // both sides.
    game.seconds(0.2);
    EXPECT_EQ(g.gameCompletedScreen->showing(), c.completions > 0);
}

// The rows fix the turn order red, blue, green, yellow, with finished colours skipped: red and
// blue done on red's turn passes to green. A count of 3 is not finished, while 4 or more is.
TEST(MatchStandings, FourPlayers) {
    const Case cases[] = {
        // One colour done: announced on its own turn, which passes to the next unfinished.
        {4, {4, 0, 0, 0}, {}, "RED", 1, {C::Red}, "Red Player WON", "BLUE", 0},
        {4, {4, 0, 0, 0}, {C::Red}, "RED", 0, {C::Red}, "Red Player WON", "BLUE", 0},
        {4, {4, 0, 0, 0}, {}, "BLUE", 0, {}, nullptr, "BLUE", 0},
        {4, {5, 0, 0, 0}, {}, "RED", 1, {C::Red}, "Red Player WON", "BLUE", 0},
        {4, {0, 0, 4, 0}, {}, "BLUE", 1, {C::Blue}, "Blue Player WON", "GREEN", 0},
        {4, {0, 4, 0, 0}, {}, "GREEN", 1, {C::Green}, "Green Player WON", "YELLOW", 0},
        {4, {0, 0, 0, 4}, {}, "YELLOW", 1, {C::Yellow}, "Yellow Player WON", "RED", 0},
        {4, {3, 3, 3, 3}, {}, "RED", 0, {}, nullptr, "RED", 0},
        // Two colours done.
        {4, {4, 0, 4, 0}, {C::Red}, "GREEN", 0, {C::Red}, nullptr, "GREEN", 0},
        {4,
         {4, 0, 4, 0},
         {C::Red, C::Blue},
         "BLUE",
         0,
         {C::Red, C::Blue},
         "RED & BLUE - ALREADY WON",
         "GREEN",
         0},
        {4,
         {4, 0, 4, 0},
         {C::Red},
         "RED",
         1,
         {C::Red, C::Blue},
         "RED & BLUE - ALREADY WON",
         "GREEN",
         0},
        {4,
         {0, 4, 4, 0},
         {C::Blue},
         "GREEN",
         1,
         {C::Blue, C::Green},
         "GREEN & BLUE - ALREADY WON",
         "YELLOW",
         0},
        {4,
         {0, 4, 0, 4},
         {},
         "YELLOW",
         2,
         {C::Green, C::Yellow},
         "GREEN & YELLOW - ALREADY WON",
         "RED",
         0},
        {4,
         {4, 0, 0, 4},
         {C::Red},
         "YELLOW",
         1,
         {C::Red, C::Yellow},
         "YELLOW & RED - ALREADY WON",
         "BLUE",
         0},
        {4,
         {0, 0, 4, 4},
         {},
         "BLUE",
         2,
         {C::Blue, C::Yellow},
         "BLUE & YELLOW - ALREADY WON",
         "GREEN",
         0},
        {4,
         {0, 0, 4, 4},
         {C::Blue, C::Yellow},
         "YELLOW",
         0,
         {C::Blue, C::Yellow},
         "BLUE & YELLOW - ALREADY WON",
         "RED",
         0},
        {4,
         {4, 4, 0, 0},
         {C::Red, C::Green},
         "RED",
         0,
         {C::Red, C::Green},
         "RED & GREEN - ALREADY WON",
         "BLUE",
         0},
        {4,
         {4, 4, 0, 0},
         {C::Red},
         "GREEN",
         1,
         {C::Red, C::Green},
         "RED & GREEN - ALREADY WON",
         "YELLOW",
         0},
        // Three colours done: the match ends whatever the turn.
        {4,
         {4, 4, 4, 0},
         {C::Red, C::Green},
         "YELLOW",
         1,
         {C::Red, C::Green, C::Blue},
         nullptr,
         "NONE",
         1},
        {4, {4, 4, 0, 4}, {}, "NONE", 3, {C::Red, C::Green, C::Yellow}, nullptr, "NONE", 1},
        {4,
         {0, 4, 4, 4},
         {C::Yellow},
         "RED",
         2,
         {C::Blue, C::Green, C::Yellow},
         nullptr,
         "NONE",
         1},
        {4,
         {4, 0, 4, 4},
         {C::Blue, C::Red},
         "GREEN",
         1,
         {C::Blue, C::Red, C::Yellow},
         nullptr,
         "NONE",
         1},
        // All four done: no rule.
        {4, {4, 4, 4, 4}, {}, "GREEN", 0, {}, nullptr, "GREEN", 0},
    };
    for (const Case& c : cases)
        check(c);
}

// The order here is red, blue, yellow. The match ends when exactly two of these are done; with all
// three done no rule applies and the turn stays.
TEST(MatchStandings, ThreePlayers) {
    const Case cases[] = {
        {3, {0, 0, 0, 4}, {}, "YELLOW", 1, {C::Yellow}, "Yellow Player WON", "RED", 0},
        {3, {0, 0, 0, 4}, {C::Yellow}, "YELLOW", 0, {C::Yellow}, "Yellow Player WON", "RED", 0},
        {3, {0, 0, 0, 4}, {}, "BLUE", 0, {}, nullptr, "BLUE", 0},
        {3, {4, 0, 0, 0}, {}, "RED", 1, {C::Red}, "Red Player WON", "BLUE", 0},
        {3, {0, 0, 4, 0}, {}, "BLUE", 1, {C::Blue}, "Blue Player WON", "YELLOW", 0},
        // A second colour done ends the match.
        {3, {0, 0, 4, 4}, {C::Yellow}, "RED", 1, {C::Blue, C::Yellow}, "GAME ENDED", "NONE", 1},
        {3, {4, 0, 4, 0}, {}, "BLUE", 2, {C::Red, C::Blue}, "GAME ENDED", "NONE", 1},
        {3, {4, 0, 0, 4}, {C::Red}, "NONE", 1, {C::Red, C::Yellow}, "GAME ENDED", "NONE", 1},
        // Green's counter is not read with three players.
        {3, {0, 4, 0, 0}, {}, "RED", 0, {}, nullptr, "RED", 0},
        {3, {0, 4, 0, 4}, {}, "YELLOW", 1, {C::Yellow}, "Yellow Player WON", "RED", 0},
        {3, {4, 0, 4, 4}, {}, "RED", 0, {}, nullptr, "RED", 0},
    };
    for (const Case& c : cases)
        check(c);
}

// With both colours done each one ends the match by itself, hence two sounds and two routines, yet
// still one dialog. Blue's and yellow's counters have no effect here.
TEST(MatchStandings, TwoPlayersAndNoPlayerCount) {
    const Case cases[] = {
        // Either colour done ends the match, with the win sound even over a shown screen.
        {2, {4, 0, 0, 0}, {C::Red}, "GREEN", 1, {C::Red}, nullptr, "NONE", 1},
        {2, {0, 4, 0, 0}, {}, "RED", 1, {C::Green}, nullptr, "NONE", 1},
        {2, {4, 4, 0, 0}, {}, "RED", 2, {C::Red, C::Green}, nullptr, "NONE", 2},
        {2, {0, 0, 4, 4}, {}, "RED", 0, {}, nullptr, "RED", 0},
        {0, {4, 4, 4, 0}, {}, "RED", 0, {}, nullptr, "RED", 0},
    };
    for (const Case& c : cases)
        check(c);
}

// The last red piece enters the house in play: red keeps the turn for the move, so the win is
// announced in the same turn preparation and the dice goes straight to blue.
TEST(MatchStandingsPlay, RedsLastPieceHomeAnnouncesTheWinAndBlueRollsNext) {
    Game game;
    GameScript& g = game.board(4);
    for (int n = 0; n < 3; ++n)
        placePiece(g, pieceIndex(C::Red, n), 57);
    // The counter is set by hand to match the three pieces placed above, so the coming move has to
    // raise it from 3 to 4.
    g.colour(C::Red).totalInHouse = 3;
    // Two short of the others: a roll of 2 takes it from 55 to 57.
    placePiece(g, pieceIndex(C::Red, 3), 55);
    game.clearPlays();
    roll(game, 2);
    ASSERT_TRUE(game.press(piecePath(pieceIndex(C::Red, 3))));
    // Lets the walk and the turn preparation after it finish; the results below exist only then.
    game.settle();
    EXPECT_EQ(g.colour(C::Red).totalInHouse, 4);
    EXPECT_EQ(game.plays("win"), 1);
    EXPECT_TRUE(g.colour(C::Red).screen->showing());
    EXPECT_EQ(game.log->count("Red Player WON"), 1);
    EXPECT_EQ(g.playerTurn, "BLUE");
    EXPECT_EQ(g.diceRoll->position(), g.colour(C::Blue).diceRollPos->position());
    EXPECT_TRUE(g.colour(C::Blue).frame->activeSelf());
    EXPECT_FALSE(g.colour(C::Red).frame->activeSelf());
}

} // namespace
} // namespace ludo::test
