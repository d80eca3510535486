/*
 * Connects scripts to the ad service, either loading an ad to show later or showing one at once.
 */
#include "interstitial.h"

#include "platform/ads/ads.h"
#include "platform/engine/script.h"
#include "platform/runtime/runtime.h"

namespace ludo {

void requestInterstitial(engine::Script& requester) {
    ads::AdService& ads = runtime::of(requester).ads();
    ads.loadInterstitial();
    // Subscribing after the load misses nothing, because handlers run only from the service's
    // update(). A repeated key adds no second handler.
    ads.subscribeInterstitialReady({requester.instanceId(), "onInterstitialAdReadyEvent"},
                                   [&ads] { ads.showInterstitial(); });
}

void showInterstitial(engine::Script& from) {
    runtime::of(from).ads().showInterstitial();
}

} // namespace ludo
