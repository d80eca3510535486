// The advertising hooks: the SDK start-up, interstitial requests from the menu and the
// dialogs, and the handlers that outlive their scenes.
#include "menus_helpers.h"

#include "menus/ad_script.h"

#include <gmock/gmock.h>

#include <regex>

namespace ludo::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Plays the game through the Game harness and checks it against the counters and handler list of
// the ad service. A test enters by openMenu, whose scene start makes the first load request, then
// moves on by choosing, tapping or pressing. Once readyDelay has passed, a load turns into a ready
// notification; that runs the handlers subscribed under kReady, and each of them asks for the
// show. Time moves on as a test calls frames() or seconds(), so the length of a wait decides
// whether an advert arrives before or after a scene change.
constexpr const char* kReady = "onInterstitialAdReadyEvent";

// A null script gives 0, so a scene without the script reaches the comparison of handler keys
// instead of crashing on the way to it.
uint64_t idOf(const engine::Script* s) {
    return s ? s->instanceId() : 0;
}

TEST(MenusAds, MenuStartsTheSdkWithTheBannerAtTheBottomAndAFirstInterstitial) {
    Game game;
    openMenu(game);
    const ads::AdService& ads = game.engine->ads();
    const uint64_t adscript = idOf(game.engine->scene()->first<Adscript>());

    EXPECT_TRUE(ads.initialized());
    // The key is held to its shape alone, eight lower-case hex digits; another key of that shape
    // passes too.
    EXPECT_TRUE(std::regex_match(ads.appKey(), std::regex("[0-9a-f]{8}"))) << ads.appKey();
    EXPECT_THAT(ads.adUnits(), ElementsAre(ads::kInterstitialUnit, ads::kBannerUnit));
    EXPECT_TRUE(ads.bannerShowing());
    EXPECT_EQ(ads.bannerPosition(), ads::BannerPosition::Bottom);
    EXPECT_EQ(ads.loadRequests(), 1);
    // The list is exact: the menu's own script is not in it, because it subscribes when a choice
    // is made.
    EXPECT_THAT(ads.handlerKeys(), ElementsAre(ads::HandlerKey{adscript, kReady}));

    game.seconds(ads.readyDelay + 0.1);
    EXPECT_EQ(ads.shown(), 1);
    EXPECT_TRUE(ads.interstitialShowing());
}

TEST(MenusAds, EveryRequestingScriptObjectStaysSubscribedAndEachHandlerAsksForTheAd) {
    Game game;
    const ads::AdService& ads = game.engine->ads();
    auto id = [&](auto* script) { return idOf(script); };

    openMenu(game);
    // Each id has to be read while its scene is up, because the next scene change destroys the
    // script. The number stays usable afterwards, a pointer would not.
    const uint64_t ad1 = id(game.engine->scene()->first<Adscript>());
    const uint64_t menu1 = id(game.engine->scene()->first<MainMenuScript>());
    choose(game, 4);
    // The board script is not subscribed yet at this point; it subscribes when exitToMenu answers
    // "Yes".
    const uint64_t board1 = id(game.engine->scene()->first<GameScript>());
    exitToMenu(game);
    const uint64_t ad2 = id(game.engine->scene()->first<Adscript>());
    const uint64_t menu2 = id(game.engine->scene()->first<MainMenuScript>());
    choose(game, 4);
    // The whole route has to fit inside the first readyDelay. Had an advert come up on the way,
    // the counts of five below would mean nothing.
    ASSERT_EQ(ads.showRequests(), 0) << "the first interstitial came before the route was done";

    std::vector<ads::HandlerKey> expected;
    // The order is that of subscribing: menu start, choice, exit answer, second menu start, second
    // choice.
    for (uint64_t owner : {ad1, menu1, board1, ad2, menu2})
        expected.push_back({owner, kReady});
    EXPECT_THAT(ads.handlerKeys(), ElementsAreArray(expected));

    // One ready notification: one show request per handler, those of destroyed scripts too.
    std::vector<std::string> ops;
    engine::Subscription listener =
        game.engine->afterOperation.subscribe([&](std::string_view op) { ops.emplace_back(op); });
    // Stops at the first frame with a show request, so notifications from the later loads are not
    // counted; the limit of three seconds ends the loop if none comes.
    for (double t = 0; t < 3 && ads.showRequests() == 0; t += kFrame)
        game.frames(1);
    EXPECT_EQ(ads.showRequests(), 5);
    EXPECT_THAT(ops, ElementsAreArray(std::vector<std::string>(5, kReady)));
    // Five requests in one notification still put up a single advert.
    EXPECT_EQ(ads.shown(), 1);
    EXPECT_EQ(game.engine->scene()->name(), "Ludo");
}

TEST(MenusAds, AChoiceLoadsTheBoardAtOnceAndItsInterstitialComesUpOverTheBoard) {
    Game game;
    ads::AdService& ads = game.engine->ads();
    openMenu(game);
    game.seconds(ads.readyDelay + 0.1); // the start-up interstitial, over the menu
    ASSERT_TRUE(ads.interstitialShowing());
    ads.closeInterstitial();

    tap(game, "2 Players");
    game.frames(1);
    ASSERT_EQ(game.engine->scene()->name(), "Ludo");
    EXPECT_FALSE(ads.interstitialShowing()) << "the board does not wait for the ad";

    game.seconds(ads.readyDelay + 0.1);
    EXPECT_EQ(ads.shown(), 2);
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_EQ(game.engine->scene()->name(), "Ludo");
    EXPECT_FALSE(game.press("Exit Button")) << "the interstitial takes every press";
    ads.closeInterstitial();
    EXPECT_TRUE(game.press("Exit Button"));
}

// The advert kept fetched ahead comes up as the board is left; the menu's own start-up asks
// for one in that frame too, which the advert on screen answers: one advert, not two.
TEST(MenusAds, LeavingTheBoardShowsTheAdvertAtOnceAndOnlyThatOne) {
    Game game;
    ads::AdService& ads = game.engine->ads();
    openMenu(game);
    choose(game, 4);
    for (int i = 0; i < 3; ++i) { // the menu's and the choice's adverts, and one fetched ahead
        game.seconds(ads.readyDelay + 0.1);
        ads.closeInterstitial();
    }
    ASSERT_TRUE(ads.interstitialReady());
    const int shown = ads.shown();

    tap(game, "Exit Button");
    tap(game, "Exit Dialog/Yes");
    game.frames(1);
    ASSERT_EQ(game.engine->scene()->name(), "Main Menu");
    EXPECT_TRUE(ads.interstitialShowing()) << "up as the menu comes";
    EXPECT_EQ(ads.shown(), shown + 1);
    game.seconds(1);
    ads.closeInterstitial();
    // Long enough for a load made at the menu's start to become ready and show itself, had one
    // been made.
    game.seconds(3 * ads.readyDelay);
    EXPECT_FALSE(ads.interstitialShowing()) << "no second advert over the menu";
    EXPECT_EQ(ads.shown(), shown + 1);
}

TEST(MenusAds, WithNoInterstitialEverReadyEveryMenuAndDialogActionCompletes) {
    Game game;
    ads::AdService& ads = game.engine->ads();
    // Has to come before openMenu, so that the menu's first request goes unserved as well.
    ads.setServing(false);
    // Presses directly instead of through tap, which would close an interstitial in the way and so
    // hide it. The frame afterwards lets a requested scene load.
    auto press = [&](const std::string& path) {
        EXPECT_TRUE(game.press(path)) << path;
        game.frames(1);
    };
    auto scene = [&] { return game.engine->scene()->name(); };
    openMenu(game);
    game.clearPlays();

    press("4 Players");
    ASSERT_EQ(scene(), "Ludo");
    press("Exit Button");
    press("Exit Dialog/No");
    EXPECT_FALSE(game.controller().confirmScreen->showing());
    press("Exit Button");
    press("Exit Dialog/Yes");
    ASSERT_EQ(scene(), "Main Menu");
    press("2 Players");
    ASSERT_EQ(scene(), "Ludo");
    finishMatch(game, 2);
    press("Game Completed Dialog/Play again");
    ASSERT_EQ(scene(), "Ludo");
    EXPECT_FALSE(game.controller().gameCompletedScreen->showing());
    finishMatch(game, 2);
    press("Game Completed Dialog/Menu");
    EXPECT_EQ(scene(), "Main Menu");
    game.seconds(5);

    // One sound for each press: 4 Players, EXIT, No, EXIT, Yes, 2 Players, Play again, Menu.
    EXPECT_EQ(game.plays("button"), 8);
    // The menu starts are openMenu, "Yes" and "Menu". The six requests come from the eight presses
    // less the two on EXIT, which asks for no advert.
    EXPECT_EQ(ads.loadRequests(), 3 + 6) << "three menu starts and six requests";
    EXPECT_EQ(ads.shown(), 0);
    EXPECT_FALSE(ads.interstitialShowing());
}

} // namespace
} // namespace ludo::test
