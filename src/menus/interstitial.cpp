#include "interstitial.h"

#include "platform/ads/ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/script.h"

namespace ludo {

void requestInterstitial(engine::Script& requester) {
    ads::AdService& ads = requester.engine().ads();
    ads.loadInterstitial();
    ads.subscribeInterstitialReady({requester.instanceId(), "onInterstitialAdReadyEvent"},
                                   [&ads] { ads.showInterstitial(); });
}

void showInterstitial(engine::Script& from) {
    from.engine().ads().showInterstitial();
}

} // namespace ludo
