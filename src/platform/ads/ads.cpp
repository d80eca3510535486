#include "ads.h"

#include <algorithm>

namespace ads {

void AdService::initialize(std::string appKey, std::vector<std::string> adUnits) {
    appKey_ = std::move(appKey);
    adUnits_ = std::move(adUnits);
    initialized_ = true;
    fetch();
}

bool AdService::servesInterstitials() const {
    return serving_ && initialized_ &&
           std::find(adUnits_.begin(), adUnits_.end(), kInterstitialUnit) != adUnits_.end();
}

void AdService::fetch() {
    if (!servesInterstitials() || ready_ || loading_) return;
    loading_ = true;
    readyAt_ = now_ + readyDelay;
}

void AdService::loadBanner(BannerSize, BannerPosition position) {
    bannerPosition_ = position;
    const bool bannerUnit =
        std::find(adUnits_.begin(), adUnits_.end(), kBannerUnit) != adUnits_.end();
    bannerShowing_ = serving_ && initialized_ && bannerUnit;
}

void AdService::loadInterstitial() {
    ++loadRequests_;
    // One on screen answers it: leaving the board for the menu asks twice in one frame (the
    // dialog's answer, then the menu's start-up) and shows one advert, not two in a row.
    if (!servesInterstitials() || showing_) return;
    if (ready_) {
        // Already have one: tell the handlers at the next update.
        notifyPending_ = true;
        return;
    }
    requested_ = true;
    fetch();
}

void AdService::showInterstitial() {
    ++showRequests_;
    if (!ready_ || showing_) return;
    ready_ = false;
    showing_ = true;
    ++shown_;
    fetch(); // the next one, ready for the next request
}

void AdService::subscribeInterstitialReady(HandlerKey key, std::function<void()> handler) {
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) return;
    keys_.push_back(std::move(key));
    handlers_.push_back(std::move(handler));
}

void AdService::deliver() {
    if (loading_ && now_ >= readyAt_) {
        loading_ = false;
        ready_ = true;
        notifyPending_ = notifyPending_ || requested_;
        requested_ = false;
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
