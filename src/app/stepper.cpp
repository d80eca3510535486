#include "stepper.h"

#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"

#include <algorithm>

namespace ludo {

Stepper::Stepper(StepperSetup setup)
    : players_(setup.players), choicePressed_(setup.players == 0),
      autoplay_(std::move(setup.autoplay)), maxSeconds_(setup.maxSeconds) {
}

InputSource::End Stepper::beforeFrame(runtime::Runtime& e, bool play) {
    if (!choicePressed_) choicePressed_ = pressPlayerChoice(e, players_);
    if (play && autoplay_ && autoplay_->step(e)) return End::MatchesOver;
    if (maxSeconds_ && e.time() >= *maxSeconds_) return End::TimeUp;
    return End::None;
}

double headlessFrame(runtime::Runtime& e, std::optional<double> until) {
    constexpr double kFrame = 1.0 / 30.0;
    double dt = kFrame;
    if (!e.animating() && !e.inputPending() && !e.ads().interstitialShowing()) {
        // Nothing moves: skip to the next routine or advert, unless a press is queued.
        if (auto due = e.nextDue(); due && *due > e.time() + kFrame) dt = *due - e.time();
    }
    if (until) dt = std::min(dt, std::max(*until - e.time(), 0.0) + 1e-9);
    return dt;
}

std::optional<double> Stepper::frameLength(runtime::Runtime& e) {
    // Nobody will ever press anything: the run is over.
    if (!autoplay_ && !e.nextDue() && !e.animating() && choicePressed_ && !maxSeconds_)
        return std::nullopt;
    return headlessFrame(e, maxSeconds_);
}

} // namespace ludo
