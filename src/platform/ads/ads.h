#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

enum class BannerSize { Standard }; // 320 x 50
enum class BannerPosition { Top, Bottom };

inline constexpr const char* kInterstitialUnit = "INTERSTITIAL";
inline constexpr const char* kBannerUnit = "BANNER";

// Who a handler belongs to: the script object and its operation. Two subscriptions with
// equal keys are one subscription.
struct HandlerKey {
    uint64_t objectId = 0;
    std::string operation;
    friend bool operator==(const HandlerKey&, const HandlerKey&) = default;
};

// Our stand-in for an advertising SDK: a test banner and test interstitials, served
// locally. Lives for the whole process, across scenes. Like a real service it keeps one
// interstitial fetched ahead: one from initialisation, the next as soon as one is shown, so
// a request finds one ready and is answered at the next update.
class AdService {
public:
    // Off: nothing is ever served (no banner, no interstitial ever ready).
    void setServing(bool on) { serving_ = on; }
    bool serving() const { return serving_; }

    // Also starts fetching an interstitial, unless one is ready or on its way.
    void initialize(std::string appKey, std::vector<std::string> adUnits);
    void loadBanner(BannerSize size, BannerPosition position);
    // Asks for an interstitial: with one ready, the ready notification comes at the next
    // update; else when the one on its way (fetched now if none is) has arrived, `readyDelay`
    // seconds after its fetch began. While one is on screen, that one answers it.
    void loadInterstitial();
    // Shows the ready interstitial over everything and starts fetching the next; without one
    // ready it does nothing.
    void showInterstitial();
    // Adds the handler unless one with an equal key is subscribed. Handlers are called
    // once per ready notification, in subscription order, and are never removed: a
    // handler must stay safe to call after its script object is gone.
    void subscribeInterstitialReady(HandlerKey key, std::function<void()> handler);

    // Between frames, with the game time: a fetch arrives when due, and the ready
    // notification is delivered when one was asked for.
    // Most frames have nothing to tell: they only set the clock, in line.
    void update(double now) {
        now_ = now;
        if ((loading_ && now >= readyAt_) || notifyPending_) deliver();
    }
    // When update() next has something to tell, if anything is pending. A fetch ahead that
    // nobody has asked for yet is not: it needs no wake-up.
    std::optional<double> nextEventTime() const {
        if (notifyPending_) return now_;
        if (loading_ && requested_) return readyAt_;
        return std::nullopt;
    }

    bool initialized() const { return initialized_; }
    const std::string& appKey() const { return appKey_; }
    const std::vector<std::string>& adUnits() const { return adUnits_; }
    bool bannerShowing() const { return bannerShowing_; }
    BannerPosition bannerPosition() const { return bannerPosition_; }
    bool interstitialReady() const { return ready_; }
    // The full-screen ad takes all input until its close button is pressed.
    bool interstitialShowing() const { return showing_; }
    void closeInterstitial() { showing_ = false; }

    size_t handlerCount() const { return handlers_.size(); }
    const std::vector<HandlerKey>& handlerKeys() const { return keys_; }
    int loadRequests() const { return loadRequests_; }
    int showRequests() const { return showRequests_; }
    int shown() const { return shown_; }

    double readyDelay = 1.0;
    // Told the operation name of each handler run (the match record).
    std::function<void(std::string_view op)> onHandlerRun;

private:
    bool servesInterstitials() const;
    // Starts fetching one, unless one is ready or on its way.
    void fetch();

    void deliver();

    bool serving_ = true;
    bool initialized_ = false;
    std::string appKey_;
    std::vector<std::string> adUnits_;
    bool bannerShowing_ = false;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    bool loading_ = false;
    bool requested_ = false; // a load request waits for the one on its way
    double readyAt_ = 0;
    double now_ = 0;
    bool ready_ = false;
    bool notifyPending_ = false;
    bool showing_ = false;
    std::vector<HandlerKey> keys_;
    std::vector<std::function<void()>> handlers_;
    int loadRequests_ = 0;
    int showRequests_ = 0;
    int shown_ = 0;
};

} // namespace ads
