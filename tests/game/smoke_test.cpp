/*
 * Checks the starting state of a four-player board and the scripted dice values.
 */
#include "harness.h"

namespace ludo::test {
namespace {

TEST(BoardScene, LoadsWithEveryFieldBoundAndSeatsFourColours) {
    Game game;
    GameScript& g = game.board(4);
    EXPECT_EQ(g.playerTurn, "RED");
    for (Colour c : kAllColours)
        EXPECT_EQ(g.pathLength(c), 57);
    EXPECT_TRUE(g.colours[index(Colour::Red)].frame->showing());
}

TEST(Dice, RollingHelperGivesTheAskedValue) {
    // A fresh helper per value keeps each roll independent of the one before.
    for (int v = 1; v <= 6; ++v)
        EXPECT_EQ(rolling({v}).range(1, 7), v);
}

} // namespace
} // namespace ludo::test
