// Going from the menu to the board and back, again and again, must give back everything a
// scene owned: objects, components (sound sources among them), routines and walks.
#include "harness.h"

#include "platform/audio/audio.h"

namespace ludo::test {
namespace {

struct Counts {
    long objects, components;
    size_t sources, routines, tweens;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts count(Game& game) {
    return {engine::GameObject::liveCount(), engine::Component::liveCount(),
            game.engine->scene()->all<audio::AudioSource>().size(), game.engine->routineCount(),
            game.engine->tweens().count()};
}

TEST(SceneChurn, AThousandMenuBoardCyclesLeaveNothingBehind) {
    Game game;
    game.engine->ads().setServing(false);
    ASSERT_TRUE(game.engine->loadSceneNow("Main Menu"));
    auto cycle = [&] {
        // Choose four players, roll so a routine is waiting, then leave through the dialog.
        ASSERT_TRUE(game.press("4 Players"));
        game.frames(1);
        ASSERT_EQ(game.engine->scene()->name(), "Ludo");
        ASSERT_TRUE(game.press("Dice"));
        ASSERT_TRUE(game.press("Exit Button"));
        ASSERT_TRUE(game.press("Exit Dialog/Yes"));
        game.frames(1);
        ASSERT_EQ(game.engine->scene()->name(), "Main Menu");
    };
    cycle();
    const Counts first = count(game);
    for (int i = 0; i < 1000 && !HasFatalFailure(); ++i)
        cycle();
    const Counts last = count(game);
    EXPECT_EQ(last.objects, first.objects);
    EXPECT_EQ(last.components, first.components);
    EXPECT_EQ(last.sources, 6u) << "the menu's own six sound sources";
    EXPECT_EQ(last, first);
}

} // namespace
} // namespace ludo::test
