// The main menu: the player count it records, the board it loads, and quitting.
#include "menus_helpers.h"

#include <gmock/gmock.h>

namespace ludo::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Drives the main menu through its buttons and checks what each one leaves behind: the static
// player count, the advert requests, the sounds and the scene that follows. A choice acts in two
// stages: the press itself requests the advert, sounds and records the count, and the board loads
// as the next frame runs. The tests therefore look at the press before calling frames(1) and at
// the seating after it. The count is static and outlives each scene, so openMenu sets it back to 0
// at the start of a test.
TEST(MenusMainMenu, EachChoiceRequestsAnInterstitialThenSoundsThenSeatsItsCount) {
    for (const Seating& c : kSeatings) {
        SCOPED_TRACE(c.players);
        Game game;
        openMenu(game);
        OrderMixer order(game);
        const ads::AdService& ads = game.engine->ads();
        const int loads = ads.loadRequests();
        const size_t handlers = ads.handlerCount();
        // Valid until the frame below loads the board, so the subscription check has to come
        // before it.
        const MainMenuScript& menu = *game.engine->scene()->first<MainMenuScript>();
        const uint64_t menuButton = SoundManagerScript::buttonAudioSource.get()->id();

        tap(game, std::to_string(c.players) + " Players");

        // The request comes before the sound: at the sound the load is made and the menu
        // is subscribed already.
        ASSERT_EQ(order.plays.size(), 1u);
        EXPECT_EQ(order.plays[0].clip, "button");
        EXPECT_EQ(order.plays[0].loadsBefore, loads + 1);
        EXPECT_EQ(order.plays[0].handlersBefore, handlers + 1);
        // OrderMixer passes each play on to the game's own mixer, which is where the source can be
        // read.
        EXPECT_EQ(game.mixer.plays.back().source, menuButton);
        EXPECT_EQ(subscriptionsOf(game, menu), 1);
        EXPECT_EQ(MainMenuScript::howManyPlayers, c.players);

        game.frames(1);
        ASSERT_EQ(game.engine->scene()->name(), "Ludo");
        EXPECT_THAT(seatedOnBoard(game), ElementsAreArray(c.seated));
    }
}

TEST(MenusMainMenu, ThreePlayersThenBackToTheMenuThenTwoPlayers) {
    Game game;
    openMenu(game);
    EXPECT_EQ(MainMenuScript::howManyPlayers, 0);

    choose(game, 3);
    EXPECT_THAT(seatedOnBoard(game), ElementsAre("RED", "BLUE", "YELLOW"));

    exitToMenu(game);
    EXPECT_EQ(MainMenuScript::howManyPlayers, 3) << "returning to the menu keeps the count";

    choose(game, 2);
    EXPECT_THAT(seatedOnBoard(game), ElementsAre("RED", "GREEN"));
    EXPECT_EQ(MainMenuScript::howManyPlayers, 2);
}

TEST(MenusMainMenu, QuitSoundsAndEndsAtOnceWithoutAnInterstitial) {
    Game game;
    openMenu(game);
    // openMenu leaves 0, so a quit that reset the count would go unnoticed without another value
    // here.
    MainMenuScript::howManyPlayers = 4;
    const int loads = game.engine->ads().loadRequests();
    game.clearPlays();

    tap(game, "Quit");

    // No frame has run: the end does not wait for the sound.
    EXPECT_EQ(game.plays("button"), 1);
    EXPECT_TRUE(game.engine->quitRequested());
    EXPECT_FALSE(game.engine->loadPending());
    EXPECT_EQ(game.engine->ads().loadRequests(), loads);
    EXPECT_EQ(MainMenuScript::howManyPlayers, 4);
}

TEST(MenusMainMenu, APressQueuedBehindQuitNeverLoadsTheBoard) {
    Game game;
    openMenu(game);
    // Both presses go in before a frame runs, so the choice is already waiting when the quit takes
    // effect.
    game.engine->pressObject("Quit");
    game.engine->pressObject("4 Players");
    game.frames(1);
    EXPECT_TRUE(game.engine->quitRequested());
    EXPECT_EQ(game.engine->scene()->name(), "Main Menu");
    EXPECT_FALSE(game.engine->loadPending());
}

} // namespace
} // namespace ludo::test
