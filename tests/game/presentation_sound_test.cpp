// The sound manager: six shared sources, made anew by each scene's manager.
#include "menus_helpers.h"

#include <set>

namespace ludo::test {
namespace {

// `source` refers to the manager's static itself, not a copy, so it shows whichever source the
// latest scene start put there.
struct Shared {
    engine::WeakRef<audio::AudioSource>& source;
    const char* clip;
};

// The six shared sources in the order the manager creates them.
std::vector<Shared> sharedSources() {
    using S = SoundManagerScript;
    // The order matters: the test below pairs each entry with the id at the same index on the
    // manager's object.
    return {{S::buttonAudioSource, "button"},
            {S::dismissalAudioSource, "dismissal"},
            {S::diceAudioSource, "dice"},
            {S::winAudioSource, "win"},
            {S::safeHouseAudioSource, "safe_house"},
            {S::playerAudioSource, "player"}};
}

// Walks through five scene starts, menu, board, menu, board and a replayed board, and collects the
// ids in `seen`, which must reach 30 without a repeat.
TEST(PresentationSound, EverySceneStartMakesSixFreshSilentSourcesOnItsOwnManager) {
    Game game;
    std::set<uint64_t> seen;
    // A failed ASSERT leaves only this lambda, so the walk goes on to the next scene.
    auto checkFresh = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const std::vector<uint64_t> ids = sourcesOn(game, "Sound Manager");
        ASSERT_EQ(ids.size(), 6u);
        const std::vector<Shared> shared = sharedSources();
        for (size_t i = 0; i < shared.size(); ++i) {
            SCOPED_TRACE(shared[i].clip);
            audio::AudioSource* s = shared[i].source.get();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->id(), ids[i]) << "created in the manager's order, on its own object";
            ASSERT_NE(s->clip, nullptr);
            EXPECT_EQ(s->clip->name, shared[i].clip);
            EXPECT_FALSE(s->playOnAwake);
            EXPECT_FALSE(s->loop);
            EXPECT_EQ(s->volume, 1.0f);
            // insert reports false in `second` when the id is already there, from this scene or an
            // earlier one.
            EXPECT_TRUE(seen.insert(s->id()).second) << "a source was reused";
        }
        EXPECT_TRUE(game.mixer.plays.empty()) << "something sounded at creation";
    };
    // The button's own sound is cleared after the tap and before the frame runs, so checkFresh
    // sees only what sounded from then on.
    auto leave = [&](const std::string& button) {
        tap(game, button);
        game.clearPlays();
        game.frames(1);
    };

    openMenu(game);
    checkFresh("menu");
    leave("4 Players");
    checkFresh("board");
    // This tap only opens the dialog; its Yes button is what leaves the board.
    tap(game, "Exit Button");
    leave("Exit Dialog/Yes");
    checkFresh("menu again");
    leave("3 Players");
    checkFresh("board again");
    finishMatch(game, 3);
    leave("Game Completed Dialog/Play again");
    checkFresh("board played again");
}

TEST(PresentationSound, ADialogOnTheBoardSoundsFromTheBoardsManagerNotTheMenus) {
    Game game;
    openMenu(game);
    // A copy is needed, because the static is pointed at the board's new source once that scene
    // starts.
    const engine::WeakRef<audio::AudioSource> menuButton = SoundManagerScript::buttonAudioSource;
    // The id is read while the source still exists, since the reference is empty after the change
    // of scene.
    const uint64_t menuId = menuButton.get()->id();
    choose(game, 4);
    EXPECT_EQ(menuButton.get(), nullptr) << "the menu's source went with its scene";
    // Drops the sounds made on the way to the board, so the Exit Button's is the only one counted.
    game.clearPlays();

    tap(game, "Exit Button");

    ASSERT_EQ(game.mixer.plays.size(), 1u);
    const auto& play = game.mixer.plays[0];
    EXPECT_EQ(play.clip, "button");
    EXPECT_NE(play.source, menuId);
    const std::vector<uint64_t> board = sourcesOn(game, "Sound Manager");
    EXPECT_NE(std::find(board.begin(), board.end(), play.source), board.end());
}

// Red and Blue both have four pieces in the house when the turn is set up, so a single
// InitializeDice call must open both win screens and ring twice.
TEST(PresentationSound, TwoWinScreensInOneTurnPlayTwiceOnTheOneWinSource) {
    Game game;
    GameScript& g = game.board(4);
    g.colour(Colour::Red).totalInHouse = 4;
    g.colour(Colour::Blue).totalInHouse = 4;
    g.setSide(Colour::Blue);
    game.clearPlays();

    g.InitializeDice();

    ASSERT_EQ(game.mixer.plays.size(), 2u);
    const uint64_t win = SoundManagerScript::winAudioSource.get()->id();
    for (const auto& p : game.mixer.plays) {
        EXPECT_EQ(p.clip, "win");
        // Both plays carry the same source id, so the second win did not get a source of its own.
        EXPECT_EQ(p.source, win);
    }
    EXPECT_TRUE(g.colour(Colour::Red).screen->showing());
    EXPECT_TRUE(g.colour(Colour::Blue).screen->showing());
}

TEST(PresentationSound, APieceButtonRightAfterTheRollSoundsOnItsOwnSource) {
    Game game;
    GameScript& g = game.board(4);
    game.clearPlays();

    // Fixes the roll at 6 and must be in place before the dice are tapped.
    g.randomNo = rolling({6});
    tap(game, "Dice");
    // Lets the wait after the roll run out, with 0.05 s to spare, before the piece is tapped.
    game.seconds(GameScript::kEligibilityWait + 0.05);
    tap(game, "Red Player I");

    // Plays are listed in the order they sounded, so the dice come first and the piece second.
    ASSERT_EQ(game.mixer.plays.size(), 2u);
    const auto& dice = game.mixer.plays[0];
    const auto& player = game.mixer.plays[1];
    EXPECT_EQ(dice.clip, "dice");
    EXPECT_EQ(player.clip, "player");
    EXPECT_NE(dice.source, player.source);
    EXPECT_EQ(dice.source, SoundManagerScript::diceAudioSource.get()->id());
    EXPECT_EQ(player.source, SoundManagerScript::playerAudioSource.get()->id());
}

} // namespace
} // namespace ludo::test
