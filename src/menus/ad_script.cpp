/*
 * Hands the ad service its key and both ad units, then asks for the banner and goes through the
 * shared helper for an interstitial.
 */
#include "ad_script.h"

#include "interstitial.h"
#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"

#ifndef LUDO_AD_APP_KEY
#error "LUDO_AD_APP_KEY is a build setting (see CMakeLists.txt)"
#endif

namespace ludo {

Adscript::Adscript() {
    operation("onInterstitialAdReadyEvent", [this] { onInterstitialAdReadyEvent(); });
}

void Adscript::start() {
    ads::AdService& ads = runtime::of(*this).ads();
    std::vector<std::string> units = {ads::kInterstitialUnit, ads::kBannerUnit};
    // Has to precede both loads: before it, loadBanner shows nothing and loadInterstitial leaves
    // no request waiting.
    ads.initialize(LUDO_AD_APP_KEY, std::move(units));
    ads.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
    requestInterstitial(*this); // load the first one, and show it when it is ready
}

void Adscript::onInterstitialAdReadyEvent() {
    showInterstitial(*this);
}

} // namespace ludo
