#include "ads.h"

#include <algorithm>

namespace ads {

void AdService::initialize(std::string appKey, std::vector<std::string> adUnits) {
    appKey_ = std::move(appKey);
    adUnits_ = std::move(adUnits);
    initialized_ = true;
}

void AdService::loadBanner(BannerSize, BannerPosition position) {
    bannerPosition_ = position;
    const bool bannerUnit =
        std::find(adUnits_.begin(), adUnits_.end(), kBannerUnit) != adUnits_.end();
    bannerShowing_ = serving_ && initialized_ && bannerUnit;
}

void AdService::loadInterstitial() {
    ++loadRequests_;
    const bool unit =
        std::find(adUnits_.begin(), adUnits_.end(), kInterstitialUnit) != adUnits_.end();
    if (!serving_ || !initialized_ || !unit) return;
    if (ready_) {
        // Already have one: tell the handlers again at the next update.
        notifyPending_ = true;
        return;
    }
    if (loading_) return;
    loading_ = true;
    readyAt_ = now_ + readyDelay;
}

void AdService::showInterstitial() {
    ++showRequests_;
    if (!ready_ || showing_) return;
    ready_ = false;
    showing_ = true;
    ++shown_;
}

void AdService::subscribeInterstitialReady(HandlerKey key, std::function<void()> handler) {
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) return;
    keys_.push_back(std::move(key));
    handlers_.push_back(std::move(handler));
}

void AdService::update(double now) {
    now_ = now;
    if (loading_ && now >= readyAt_) {
        loading_ = false;
        ready_ = true;
        notifyPending_ = true;
    }
    if (!notifyPending_) return;
    notifyPending_ = false;
    // A handler may subscribe another; only those subscribed now hear this notification.
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
        std::function<void()> h = handlers_[i];
        const std::string op = keys_[i].operation;
        h();
        if (onHandlerRun) onHandlerRun(op);
    }
}

} // namespace ads
