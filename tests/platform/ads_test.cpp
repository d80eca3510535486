// Our advertising stand-in: banner, interstitial loading and showing, ready handlers.
#include "platform/ads/ads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ads::AdService;
using ads::HandlerKey;
using testing::ElementsAre;

// The operation half of the handler key used throughout these tests; the other half is a number
// standing for the subscribing object.
constexpr const char* kReady = "onInterstitialAdReadyEvent";

// A started service at game time `now`, as the menu's start-up leaves it.
void start(AdService& ads, double now = 0) {
    // The clock must be set before initialising, because initialisation already begins fetching an
    // ad. Started at 10 with a delay of 1, that ad is due at 11; counted from 0 it would be ready
    // far too early.
    ads.update(now);
    ads.initialize("0123abcd", {ads::kInterstitialUnit, ads::kBannerUnit});
}

// Loads an interstitial at `now` and lets it become ready.
void makeReady(AdService& ads, double now) {
    ads.update(now);
    ads.loadInterstitial();
    // Handlers run inside this update, so a caller can check what they did as soon as the helper
    // returns.
    ads.update(now + ads.readyDelay);
}

TEST(Ads, ASecondSubscriptionWithAnEqualKeyAddsNothing) {
    struct Case {
        const char* name;
        HandlerKey second;
        std::vector<std::string> heard;
    };
    // Both halves of the key must match for a subscription to count as a repeat. In the first case
    // the second closure is dropped and the first one stays, so only "first" is heard.
    const Case cases[] = {
        {"same object, same operation", {7, kReady}, {"first"}},
        {"same object, other operation", {7, "other"}, {"first", "second"}},
        {"other object, same operation", {8, kReady}, {"first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdService ads;
        start(ads);
        std::vector<std::string> heard;
        ads.subscribeInterstitialReady({7, kReady}, [&] { heard.push_back("first"); });
        ads.subscribeInterstitialReady(c.second, [&] { heard.push_back("second"); });
        // Each kept handler adds one entry per notification, so the expected list also gives the
        // expected handler count.
        EXPECT_EQ(ads.handlerCount(), c.heard.size());
        makeReady(ads, 0);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(Ads, EachReadyNotificationRunsEveryHandlerOnceInSubscriptionOrder) {
    AdService ads;
    start(ads);
    std::vector<int> heard;
    // The ids are deliberately out of numeric order: a service that ran its handlers sorted by key
    // would give 1, 2, 3 and fail.
    for (int i : {3, 1, 2})
        ads.subscribeInterstitialReady({static_cast<uint64_t>(i), kReady},
                                       [&heard, i] { heard.push_back(i); });

    makeReady(ads, 0);
    EXPECT_THAT(heard, ElementsAre(3, 1, 2));
    // The ad stays ready and unshown all this while; readiness is announced once per request, not
    // on every update that finds it.
    for (double t = 1; t < 5; t += 0.25)
        ads.update(t);
    EXPECT_THAT(heard, ElementsAre(3, 1, 2)) << "no notification without another ready ad";

    ads.showInterstitial();
    ads.closeInterstitial();
    makeReady(ads, 5);
    EXPECT_THAT(heard, ElementsAre(3, 1, 2, 3, 1, 2));
}

TEST(Ads, AnInterstitialIsReadyOnlyReadyDelayOfGameTimeAfterItsLoad) {
    for (double delay : {1.0, 2.5}) {
        SCOPED_TRACE(delay);
        AdService ads;
        ads.readyDelay = delay;
        start(ads, 10);
        int heard = 0;
        ads.subscribeInterstitialReady({1, kReady}, [&] { ++heard; });

        ads.loadInterstitial();
        // With a delay of 1 the two updates fall at 10.99 and 11, so the ad must be missing just
        // before the due time and present exactly on it.
        ads.update(10 + delay - 0.01);
        EXPECT_FALSE(ads.interstitialReady());
        EXPECT_EQ(heard, 0);
        ads.update(10 + delay);
        EXPECT_TRUE(ads.interstitialReady());
        EXPECT_EQ(heard, 1);
    }
}

// One interstitial is kept fetched ahead, from initialisation and again after each show: a
// request finds it ready and hears so at the next update, and a fetch nobody has asked for
// wakes nobody.
TEST(Ads, OneInterstitialIsKeptFetchedAheadSoARequestIsAnsweredAtTheNextUpdate) {
    AdService ads;
    start(ads, 0);
    int heard = 0;
    ads.subscribeInterstitialReady({1, kReady}, [&] { ++heard; });
    EXPECT_FALSE(ads.nextEventTime().has_value()) << "a fetch ahead needs no wake-up";
    for (double t : {0.5, 1.0, 3.0})
        ads.update(t);
    EXPECT_TRUE(ads.interstitialReady());
    EXPECT_EQ(heard, 0) << "nobody asked yet";

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // The clock still stands at 3, 6 or 9 when the request is made, so a due time no later
        // than `now` means the very next update answers it.
        const double now = 3.0 * round + 0.1;
        ads.loadInterstitial();
        ASSERT_TRUE(ads.nextEventTime().has_value());
        EXPECT_LE(*ads.nextEventTime(), now) << "due at once";
        ads.update(now);
        EXPECT_EQ(heard, round);
        ads.showInterstitial();
        ads.closeInterstitial();
        EXPECT_FALSE(ads.interstitialReady());
        EXPECT_FALSE(ads.nextEventTime().has_value());
        ads.update(now + ads.readyDelay);
        EXPECT_TRUE(ads.interstitialReady()) << "the next one, fetched after the show";
        // The request was spent by the notification at `now`, so the replacement arrives without
        // telling anybody.
        EXPECT_EQ(heard, round);
        ads.update(3.0 * (round + 1));
    }

    // Asked for while the next is still on its way: told when it arrives.
    ads.loadInterstitial();
    // This update answers the request made just above, bringing the count to 4. The show then
    // starts a new fetch at 12.2, which the following request has to wait for.
    ads.update(12.2);
    ads.showInterstitial();
    ads.closeInterstitial();
    ads.loadInterstitial();
    // The same kind of fetch gave no event time earlier; it has one now because a request is
    // waiting on it.
    EXPECT_EQ(ads.nextEventTime(), std::optional<double>(12.2 + ads.readyDelay));
    ads.update(12.2 + ads.readyDelay / 2);
    EXPECT_EQ(heard, 4);
    ads.update(12.2 + ads.readyDelay);
    EXPECT_EQ(heard, 5);
}

TEST(Ads, ShowingWithNothingReadyShowsNothing) {
    AdService ads;
    start(ads);
    ads.showInterstitial(); // nothing loaded
    ads.loadInterstitial();
    ads.update(ads.readyDelay / 2);
    ads.showInterstitial(); // still loading
    EXPECT_FALSE(ads.interstitialShowing());
    EXPECT_EQ(ads.shown(), 0);
    // Requests to show are counted even when refused, while `shown` counts only ads that really
    // went up.
    EXPECT_EQ(ads.showRequests(), 2);

    ads.update(ads.readyDelay);
    ads.showInterstitial();
    ads.closeInterstitial();
    // No update separates the close from this call, so the replacement has had no time to arrive.
    ads.showInterstitial(); // the one ready ad is used up
    EXPECT_EQ(ads.shown(), 1);
    EXPECT_FALSE(ads.interstitialShowing());
}

TEST(Ads, TheInterstitialHoldsTheScreenUntilItIsClosed) {
    AdService ads;
    start(ads);
    makeReady(ads, 0);
    ads.showInterstitial();
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_FALSE(ads.interstitialReady());

    // Time passes and a second ad arrives: the first stays up, the second waits.
    makeReady(ads, 2);
    // Refused because the first ad is still up, and the refusal must not use up the waiting one:
    // `shown` stays 1 and the second ad remains ready.
    ads.showInterstitial();
    for (double t = 3; t < 60; t += 1)
        ads.update(t);
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_EQ(ads.shown(), 1);
    EXPECT_TRUE(ads.interstitialReady());

    ads.closeInterstitial();
    EXPECT_FALSE(ads.interstitialShowing());
    // No new load is needed here, since the ad that waited behind the first goes up.
    ads.showInterstitial();
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_EQ(ads.shown(), 2);
}

TEST(Ads, AServiceThatIsNotServingServesNothing) {
    for (bool serving : {true, false}) {
        SCOPED_TRACE(serving ? "serving" : "not serving");
        AdService ads;
        // Set before `start`, so that the fetch made at initialisation is covered by the setting
        // too.
        ads.setServing(serving);
        start(ads);
        int heard = 0;
        ads.subscribeInterstitialReady({1, kReady}, [&] {
            ++heard;
            // Showing from inside the notification checks that a handler may call back into the
            // service while it is being updated.
            ads.showInterstitial();
        });

        ads.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
        ads.loadInterstitial();
        for (double t = 0; t <= 30; t += 0.5)
            ads.update(t);

        EXPECT_EQ(ads.bannerShowing(), serving);
        EXPECT_EQ(heard, serving ? 1 : 0);
        EXPECT_EQ(ads.interstitialShowing(), serving);
        // The request is counted whether or not it can be served, and the service's own fetches
        // ahead are not included.
        EXPECT_EQ(ads.loadRequests(), 1);
        if (!serving) {
            // A request that will not be answered must not leave a wake-up pending.
            EXPECT_FALSE(ads.nextEventTime().has_value());
        }
    }
}

TEST(Ads, NothingIsServedBeforeInitialisation) {
    AdService ads;
    ads.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
    ads.loadInterstitial();
    // Long enough for an ad to arrive had there been a fetch: with the default delay, the
    // fetch-ahead test sees one ready by 3.
    for (double t = 0; t <= 5; t += 0.5)
        ads.update(t);
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_FALSE(ads.interstitialReady());
}

TEST(Ads, AHandlerStillRunsAfterWhatSubscribedItIsGone) {
    AdService ads;
    start(ads);
    std::weak_ptr<int> gone;
    {
        // The subscriber keeps its state in a closure; the service keeps the closure.
        auto state = std::make_shared<int>(0);
        // A weak pointer watches the state without keeping it alive, so after the block only the
        // closure held by the service can.
        gone = state;
        ads.subscribeInterstitialReady({42, kReady}, [state, &ads] {
            ++*state;
            ads.showInterstitial();
        });
    }
    EXPECT_FALSE(gone.expired()) << "the service holds its own copy of the handler";
    makeReady(ads, 0);
    // The count is read through the weak pointer, proving that the handler ran on the original
    // state and exactly once.
    EXPECT_EQ(*gone.lock(), 1);
    EXPECT_TRUE(ads.interstitialShowing());
}

} // namespace
