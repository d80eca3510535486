// The board's two dialogs: the exit confirmation and the game-completed dialog.
#include "menus_helpers.h"

#include <gmock/gmock.h>

namespace ludo::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

// A board reached from the menu, as players reach it.
void boardFromMenu(Game& game, int players) {
    openMenu(game);
    choose(game, players);
}

TEST(MenusDialogs, ExitButtonTwiceSoundsTwiceAndTheDialogStaysWithoutAnInterstitial) {
    Game game;
    boardFromMenu(game, 4);
    GameScript& g = game.controller();
    const int loads = game.engine->ads().loadRequests();
    game.clearPlays();

    tap(game, "Exit Button");
    tap(game, "Exit Button");

    EXPECT_EQ(game.plays("button"), 2);
    EXPECT_TRUE(g.confirmScreen->showing());
    EXPECT_EQ(game.engine->ads().loadRequests(), loads);
    EXPECT_EQ(subscriptionsOf(game, g), 0);
}

TEST(MenusDialogs, TheOpenExitDialogPausesNothing) {
    Game game;
    boardFromMenu(game, 4);
    GameScript& g = game.controller();
    const std::string turn = g.playerTurn;
    std::vector<engine::Vec3> at;
    for (PieceState& p : g.pieces)
        at.push_back(p.object->position());

    tap(game, "Exit Button");
    EXPECT_EQ(g.playerTurn, turn);
    EXPECT_EQ(g.selectDiceNumAnimation, 0);
    for (int p = 0; p < kPieces; ++p)
        EXPECT_EQ(g.pieces[p].object->position(), at[p]) << p;

    // The turn goes on under the dialog: roll, highlight, move, next turn.
    g.randomNo = rolling({6});
    tap(game, "Dice");
    EXPECT_EQ(g.selectDiceNumAnimation, 6);
    game.seconds(GameScript::kEligibilityWait + 0.05);
    tap(game, "Red Player I");
    game.settle();
    EXPECT_EQ(g.piece(Colour::Red, 0).steps, 1);
    EXPECT_EQ(g.selectDiceNumAnimation, 0) << "the next turn was prepared";
    EXPECT_TRUE(g.confirmScreen->showing());

    tap(game, "Exit Dialog/No");
    EXPECT_FALSE(g.confirmScreen->showing());
    EXPECT_EQ(game.engine->scene()->name(), "Ludo");
}

TEST(MenusDialogs, CancellingTheExitThriceSoundsAndLoadsEachTimeButSubscribesOnce) {
    Game game;
    boardFromMenu(game, 2);
    GameScript& g = game.controller();
    const int loads = game.engine->ads().loadRequests();
    const size_t handlers = game.engine->ads().handlerCount();
    game.clearPlays();

    for (int i = 1; i <= 3; ++i) {
        tap(game, "Exit Button");
        tap(game, "Exit Dialog/No");
        game.frames(1);
        EXPECT_FALSE(g.confirmScreen->showing());
        EXPECT_EQ(game.plays("button"), 2 * i);
        EXPECT_EQ(game.engine->ads().loadRequests(), loads + i);
    }
    EXPECT_EQ(subscriptionsOf(game, g), 1);
    EXPECT_EQ(game.engine->ads().handlerCount(), handlers + 1);
    EXPECT_EQ(&game.controller(), &g) << "cancelling keeps the match";
}

TEST(MenusDialogs, EachAnswerSoundsThenRequestsAnInterstitialThenActs) {
    struct Case {
        const char* button;
        bool matchOver;    // the button is on the game-completed dialog
        const char* scene; // where the answer leads
    };
    const Case cases[] = {
        {"Exit Dialog/Yes", false, "Main Menu"},
        {"Exit Dialog/No", false, "Ludo"},
        {"Game Completed Dialog/Play again", true, "Ludo"},
        {"Game Completed Dialog/Menu", true, "Main Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Game game;
        boardFromMenu(game, 3);
        if (c.matchOver)
            finishMatch(game, 3);
        else
            tap(game, "Exit Button");
        GameScript& g = game.controller();
        const uint64_t board = g.instanceId();
        const ads::AdService& ads = game.engine->ads();
        const int loads = ads.loadRequests();
        const size_t handlers = ads.handlerCount();
        OrderMixer order(game);

        tap(game, c.button);

        // The sound comes first: at the sound nothing was loaded or subscribed yet.
        ASSERT_EQ(order.plays.size(), 1u);
        EXPECT_EQ(order.plays[0].clip, "button");
        EXPECT_EQ(order.plays[0].loadsBefore, loads);
        EXPECT_EQ(order.plays[0].handlersBefore, handlers);
        EXPECT_EQ(ads.loadRequests(), loads + 1);
        EXPECT_EQ(subscriptionsOf(game, g), 1);

        game.frames(1);
        ASSERT_EQ(game.engine->scene()->name(), c.scene);
        EXPECT_EQ(MainMenuScript::howManyPlayers, 3);
        if (std::string(c.scene) == "Ludo") {
            const bool sameMatch = !c.matchOver;
            EXPECT_EQ(game.controller().instanceId() == board, sameMatch);
            EXPECT_FALSE(game.controller().confirmScreen->showing());
            EXPECT_FALSE(game.controller().gameCompletedScreen->showing());
        }
    }
}

TEST(MenusDialogs, PlayAgainStartsAFreshMatchWithTheSameCountWithoutTheMenu) {
    for (const Seating& c : kSeatings) {
        SCOPED_TRACE(c.players);
        Game game;
        boardFromMenu(game, c.players);
        placePiece(game.controller(), 0, 10);
        finishMatch(game, c.players);
        std::vector<std::string> started;
        game.engine->afterSceneStart = [&](engine::Scene& s) { started.push_back(s.name()); };

        tap(game, "Game Completed Dialog/Play again");
        game.frames(1);

        ASSERT_EQ(game.engine->scene()->name(), "Ludo");
        EXPECT_THAT(started, ElementsAre("Ludo"));
        EXPECT_EQ(MainMenuScript::howManyPlayers, c.players);
        EXPECT_THAT(seatedOnBoard(game), ElementsAreArray(c.seated));
        GameScript& fresh = game.controller();
        EXPECT_NE(fresh.playerTurn, "NONE");
        EXPECT_FALSE(fresh.gameCompletedScreen->showing());
        for (Colour col : kAllColours) {
            EXPECT_EQ(fresh.colour(col).totalInHouse, 0);
            EXPECT_FALSE(fresh.colour(col).screen->showing());
        }
        for (int p = 0; p < kPieces; ++p) {
            EXPECT_EQ(fresh.pieces[p].steps, 0) << p;
            EXPECT_EQ(PieceTracker::colName[p], "none") << p;
        }
    }
}

TEST(MenusDialogs, ConfirmingTheExitMidWalkEndsTheOldMatch) {
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "exit confirmed mid-walk" : "walk left alone");
        Game game;
        boardFromMenu(game, 4);
        roll(game, 6);
        tap(game, "Red Player I");
        game.frames(2);
        ASSERT_GT(game.engine->tweens().count(), 0u) << "the piece is walking";
        std::vector<std::string> ops;
        game.engine->afterOperation = [&](std::string_view op) { ops.emplace_back(op); };

        if (confirm) {
            tap(game, "Exit Button");
            tap(game, "Exit Dialog/Yes");
        }
        game.seconds(3);

        if (confirm) {
            EXPECT_EQ(game.engine->scene()->name(), "Main Menu");
            EXPECT_THAT(ops, Not(Contains("InitializeDice")));
            EXPECT_EQ(game.engine->tweens().count(), 0u);
            EXPECT_EQ(game.engine->routineCount(), 0u);
        } else {
            EXPECT_EQ(game.engine->scene()->name(), "Ludo");
            EXPECT_THAT(ops, Contains("InitializeDice"));
        }
    }
}

} // namespace
} // namespace ludo::test
