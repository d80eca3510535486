// The keyboard reaches the same operations as the buttons it stands for.
#include "harness.h"

namespace ludo::test {
namespace {

TEST(Keys, ShortcutsPressTheButtonsTheyStandFor) {
    Game game;
    GameScript& g = game.board(4);
    // Only the first draw is fixed. A six is needed because every red piece is still in the base.
    g.randomNo = rolling({6});
    game.engine->pressKey("return");
    game.frames(1);
    EXPECT_EQ(g.selectDiceNumAnimation, 6) << "Enter rolls";
    // The pieces glow 0.8 s after the roll, and a digit pressed before that would move nothing.
    game.seconds(0.9);
    game.engine->pressKey("2");
    game.frames(1);
    EXPECT_EQ(g.currentPlayerName, "RED PLAYER II") << "2 moves the glowing piece II";
    // Coming out is a single step, even though the dice shows 6.
    EXPECT_EQ(g.piece(Colour::Red, 1).steps, 1);
    // The walk has to end and the dice has to be free again before the dialog and the next roll
    // are tried.
    game.settle();
    game.engine->pressKey("escape");
    game.frames(1);
    EXPECT_TRUE(g.confirmScreen->showing()) << "Escape opens the exit dialog";
    // The dialog needs time to show before the second Escape can cancel it.
    game.seconds(1);
    game.engine->pressKey("escape");
    game.frames(1);
    EXPECT_FALSE(g.confirmScreen->showing()) << "and Escape, once it has shown, cancels it";
    game.engine->pressKey("space");
    game.frames(1);
    // This draw was not chosen, so the check accepts a roll of one or more.
    EXPECT_GE(g.selectDiceNumAnimation, 1) << "Space rolls";
    // Only a frame has passed since the roll, well short of the 0.8 s, so no piece glows and the
    // name must stay that of the earlier move.
    game.engine->pressKey("3");
    game.frames(1);
    EXPECT_EQ(g.currentPlayerName, "RED PLAYER II")
        << "a piece that is not glowing ignores its key";
}

TEST(Keys, TheMenuTakesTheFirstDigitOfEachChoiceAndEscapeDoesNotQuit) {
    Game game;
    ASSERT_TRUE(game.engine->loadSceneNow("Main Menu"));
    game.engine->pressKey("escape");
    game.frames(1);
    EXPECT_FALSE(game.engine->quitRequested()) << "only the Quit button or the window quits";
    // Escape must not even sound like a button press.
    EXPECT_EQ(game.plays("button"), 0);
    game.engine->pressKey("3");
    game.frames(1);
    EXPECT_EQ(game.engine->scene()->name(), "Ludo");
    // The player count has to reach the board along with the change of scene.
    EXPECT_EQ(MainMenuScript::howManyPlayers, 3);
}

TEST(Keys, QQuitsFromTheMenuOnly) {
    Game game;
    game.board(2);
    game.engine->pressKey("q");
    game.frames(1);
    EXPECT_FALSE(game.engine->quitRequested()) << "the board has no quitting";
    ASSERT_TRUE(game.engine->loadSceneNow("Main Menu"));
    game.engine->pressKey("q");
    game.frames(1);
    EXPECT_TRUE(game.engine->quitRequested());
    // The plays are never cleared in this test, so a count of one also shows that the Q pressed on
    // the board made no sound.
    EXPECT_EQ(game.plays("button"), 1) << "as the Quit button does";
}

} // namespace
} // namespace ludo::test
