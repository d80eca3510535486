// The board's two dialogs: the exit confirmation and the game-completed dialog.
#include "menus_helpers.h"

#include <gmock/gmock.h>

#include <functional>

namespace ludo::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

// A board reached from the menu, as players reach it.
void boardFromMenu(Game& game, int players) {
    // The menu's start and the choice each load an advert and subscribe a handler, so the tests
    // below take those counts as a baseline and compare differences.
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
    // Opening the dialog subscribes nothing; the board's handler is added by an answer.
    EXPECT_EQ(subscriptionsOf(game, g), 0);
}

// The board's own ways in, as a person reaches them: taps and keys.
struct BoardInput {
    // Names the input in the trace of a failing check.
    const char* what;
    // Takes the game as an argument, so one list can be built apart from the board it is sent to.
    std::function<void(Game&)> send;
};
// Each lambda looks up its target when it is sent, not when the list is built, so a tap lands
// where the dice or the piece stands at that moment.
std::vector<BoardInput> boardInputs() {
    std::vector<BoardInput> in;
    // The key is captured by value because the lambdas outlive the loop variable.
    for (const char* key : {"space", "return", "1", "2", "3", "4"})
        in.push_back({key, [key](Game& g) { g.engine->pressKey(key); }});
    in.push_back({"a tap on the dice", [](Game& g) {
                      const engine::Vec3 at = g.controller().diceRoll->position();
                      g.engine->pressAt({at.x, at.y}, 22);
                  }});
    in.push_back({"a tap on a piece", [](Game& g) {
                      const engine::Vec3 at =
                          g.controller().piece(Colour::Red, 0).object->position();
                      g.engine->pressAt({at.x, at.y}, 22);
                  }});
    in.push_back({"the dice pressed by name", [](Game& g) { g.engine->pressObject("Dice"); }});
    return in;
}

TEST(MenusDialogs, TheExitDialogHoldsTheInputButPausesNothing) {
    Game game;
    boardFromMenu(game, 4);
    GameScript& g = game.controller();
    // A red piece at the start needs a six to come out, and coming out counts as one step, which
    // is why steps is 1 below.
    roll(game, 6);
    tap(game, "Red Player I");
    game.frames(2);
    // Without a walk in progress before EXIT is tapped, the checks after settle() would not show
    // that the dialog lets it go on.
    ASSERT_GT(game.engine->tweens().count(), 0u) << "the piece is walking";
    tap(game, "Exit Button");

    // The walk finishes behind the dialog and the next turn is prepared.
    game.settle();
    EXPECT_EQ(g.piece(Colour::Red, 0).steps, 1);
    EXPECT_EQ(g.selectDiceNumAnimation, 0) << "the next turn was prepared";
    ASSERT_TRUE(g.confirmScreen->showing());
    EXPECT_TRUE(g.DiceRollButton->pressable()) << "nothing is disabled";
    game.engine->ads().closeInterstitial(); // the menu's advert: the board's input is ours

    std::vector<std::string> ops;
    engine::Subscription listener =
        game.engine->afterOperation.subscribe([&](std::string_view op) { ops.emplace_back(op); });
    for (const BoardInput& in : boardInputs()) {
        SCOPED_TRACE(in.what);
        game.clearPlays();
        // The next roll is fixed at six, so a roll that slipped past the dialog would leave 6 in
        // selectDiceNumAnimation instead of 0. The space key does just that at the end of the
        // test, once the dialog is closed.
        g.randomNo = rolling({6});
        in.send(game);
        game.frames(1);
        EXPECT_TRUE(ops.empty()) << "ran " << (ops.empty() ? "" : ops[0]);
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
        EXPECT_TRUE(game.mixer.plays.empty());
        EXPECT_TRUE(g.confirmScreen->showing());
        // Keeps an operation let through by one input from being counted against the next.
        ops.clear();
    }

    // EXIT stays within reach above the dim layer: its sound again, the dialog stays.
    game.clearPlays();
    const engine::Vec3 exit = game.object("Exit Button").position();
    // Pressed by position, not by path, because the point is that nothing lies over the button
    // there.
    game.engine->pressAt({exit.x, exit.y}, 22);
    game.frames(1);
    EXPECT_THAT(ops, ElementsAre("ExitMethod"));
    EXPECT_EQ(game.plays("button"), 1);
    EXPECT_TRUE(g.confirmScreen->showing());

    // Escape answers "No"; its interstitial, fetched ahead, is up at once; closed, the board
    // has its input back.
    ops.clear();
    game.engine->pressKey("escape");
    game.frames(1);
    ASSERT_FALSE(ops.empty());
    // Checks the first operation alone, since the advert that comes up with the answer can report
    // operations of its own after it.
    EXPECT_EQ(ops[0], "noMethod");
    EXPECT_FALSE(g.confirmScreen->showing());
    EXPECT_TRUE(game.engine->ads().interstitialShowing());
    game.engine->ads().closeInterstitial();
    g.randomNo = rolling({6});
    game.engine->pressKey("space");
    game.frames(1);
    EXPECT_EQ(g.selectDiceNumAnimation, 6);
}

TEST(MenusDialogs, TheGameCompletedDialogHoldsEverythingAndCoversTheExitDialog) {
    for (bool exitOpen : {false, true}) {
        SCOPED_TRACE(exitOpen ? "the exit dialog open beneath" : "alone");
        Game game;
        boardFromMenu(game, 2);
        GameScript& g = game.controller();
        // Left open on purpose: the match then ends with the exit dialog still up, and the
        // completed dialog has to cover it.
        if (exitOpen) tap(game, "Exit Button");
        finishMatch(game, 2);
        // Whether the dice can be pressed at this point is recorded, not assumed; the check after
        // the loop asks that it stays as it was.
        const bool rollable = g.DiceRollButton->pressable();
        // An interstitial takes every press, so with one still up the loop would test the advert
        // and not the dialog.
        game.engine->ads().closeInterstitial();

        std::vector<std::string> ops;
        engine::Subscription listener = game.engine->afterOperation.subscribe(
            [&](std::string_view op) { ops.emplace_back(op); });
        // The roll keys reach neither the board nor the dialog; Escape is the dialog's own
        // (checked below).
        std::vector<BoardInput> inputs = boardInputs();
        // EXIT is kept out of the shared list because it stays within reach over the exit dialog;
        // under the completed dialog it has to be dead, both by position and by name.
        inputs.push_back({"a tap on EXIT", [](Game& on) {
                              const engine::Vec3 at = on.object("Exit Button").position();
                              on.engine->pressAt({at.x, at.y}, 22);
                          }});
        inputs.push_back(
            {"EXIT pressed by name", [](Game& on) { on.engine->pressObject("Exit Button"); }});
        for (const BoardInput& in : inputs) {
            SCOPED_TRACE(in.what);
            game.clearPlays();
            in.send(game);
            game.frames(1);
            EXPECT_TRUE(ops.empty()) << "ran " << (ops.empty() ? "" : ops[0]);
            EXPECT_TRUE(game.mixer.plays.empty());
            // Stays as it was: open if the exit dialog was opened first, closed if not. An input
            // may neither open nor close it.
            EXPECT_EQ(g.confirmScreen->showing(), exitOpen);
            EXPECT_TRUE(g.gameCompletedScreen->showing());
            ops.clear();
        }
        EXPECT_EQ(g.DiceRollButton->pressable(), rollable) << "no button changed";

        // Its own button answers its key, once the dialog has shown for a second.
        game.seconds(1);
        game.engine->pressKey("p");
        game.frames(1);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), "yesGameCompleted") << "then its interstitial's handlers";
    }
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
        // Each round makes two sounds, one for EXIT and one for "No", so the third round ends at
        // six.
        EXPECT_EQ(game.plays("button"), 2 * i);
        // One load for each round, made by the answer; opening the dialog adds none.
        EXPECT_EQ(game.engine->ads().loadRequests(), loads + i);
    }
    EXPECT_EQ(subscriptionsOf(game, g), 1);
    // Three answers by the same script object leave one handler, because it is still the same
    // object asking for the same event.
    EXPECT_EQ(game.engine->ads().handlerCount(), handlers + 1);
    // The same address means that no new board was loaded in between.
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
        // Kept as a number because three of the four answers replace the scene, after which g
        // refers to a destroyed script.
        const uint64_t board = g.instanceId();
        const ads::AdService& ads = game.engine->ads();
        const int loads = ads.loadRequests();
        const size_t handlers = ads.handlerCount();
        // Installed after the board is ready, so the first play it notes is the answer's. It is
        // declared after the game and so destroyed before it, which its destructor needs to put
        // the game's own mixer back.
        OrderMixer order(game);

        tap(game, c.button);

        // The sound comes first: at the sound nothing was loaded or subscribed yet.
        ASSERT_EQ(order.plays.size(), 1u);
        EXPECT_EQ(order.plays[0].clip, "button");
        EXPECT_EQ(order.plays[0].loadsBefore, loads);
        EXPECT_EQ(order.plays[0].handlersBefore, handlers);
        EXPECT_EQ(ads.loadRequests(), loads + 1);
        // Has to be read before the next frame, which may load another scene and destroy g.
        EXPECT_EQ(subscriptionsOf(game, g), 1);

        game.frames(1);
        ASSERT_EQ(game.engine->scene()->name(), c.scene);
        EXPECT_EQ(MainMenuScript::howManyPlayers, 3);
        if (std::string(c.scene) == "Ludo") {
            const bool sameMatch = !c.matchOver;
            // "No" goes on with the same board script, while "Play again" ends on the same scene
            // name with a new one.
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
        // Moves a piece away from the start, so that the zero steps checked on the new board are
        // the result of a reset.
        placePiece(game.controller(), 0, 10);
        finishMatch(game, c.players);
        std::vector<std::string> started;
        // Subscribed once the first board is running, so the list holds just what starts
        // afterwards; a detour through the menu would show up as a second name.
        engine::Subscription startListener = game.engine->afterSceneStart.subscribe(
            [&](engine::Scene& s) { started.push_back(s.name()); });

        tap(game, "Game Completed Dialog/Play again");
        game.frames(1);

        ASSERT_EQ(game.engine->scene()->name(), "Ludo");
        EXPECT_THAT(started, ElementsAre("Ludo"));
        EXPECT_EQ(MainMenuScript::howManyPlayers, c.players);
        EXPECT_THAT(seatedOnBoard(game), ElementsAreArray(c.seated));
        // Fetched anew after the frame, because the old controller went with its scene.
        GameScript& fresh = game.controller();
        EXPECT_NE(fresh.playerTurn, "NONE");
        EXPECT_FALSE(fresh.gameCompletedScreen->showing());
        for (Colour col : kAllColours) {
            EXPECT_EQ(fresh.colour(col).totalInHouse, 0);
            EXPECT_FALSE(fresh.colour(col).screen->showing());
        }
        for (int p = 0; p < kPieces; ++p) {
            EXPECT_EQ(fresh.pieces[p].steps, 0) << p;
            // These names are static and outlive the scene, so a new match has to clear them
            // itself.
            EXPECT_EQ(PieceTracker::colName[p], "none") << p;
        }
    }
}

TEST(MenusDialogs, ConfirmingTheExitMidWalkEndsTheOldMatch) {
    // The run without the exit is the control: it shows that three seconds are enough for the walk
    // to end and prepare the turn, which gives the missing InitializeDice in the other run its
    // meaning.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "exit confirmed mid-walk" : "walk left alone");
        Game game;
        boardFromMenu(game, 4);
        roll(game, 6);
        tap(game, "Red Player I");
        game.frames(2);
        ASSERT_GT(game.engine->tweens().count(), 0u) << "the piece is walking";
        std::vector<std::string> ops;
        engine::Subscription listener = game.engine->afterOperation.subscribe(
            [&](std::string_view op) { ops.emplace_back(op); });

        if (confirm) {
            tap(game, "Exit Button");
            tap(game, "Exit Dialog/Yes");
        }
        game.seconds(3);

        if (confirm) {
            EXPECT_EQ(game.engine->scene()->name(), "Main Menu");
            EXPECT_THAT(ops, Not(Contains("InitializeDice")));
            // Neither the walk nor a routine of the old board may run on into the menu, where
            // their targets no longer exist.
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
