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

std::optional<double> Stepper::frameLength(runtime::Runtime& e) {
    constexpr double kFrame = 1.0 / 30.0;
    double dt = kFrame;
    if (!e.animating() && !e.inputPending() && !e.ads().interstitialShowing()) {
        // Nothing moves: skip to the next routine or advert, unless a press is queued.
        if (auto due = e.nextDue(); due && *due > e.time() + kFrame) dt = *due - e.time();
    }
    // Nobody will ever press anything: the run is over.
    if (!autoplay_ && !e.nextDue() && !e.animating() && choicePressed_ && !maxSeconds_)
        return std::nullopt;
    if (maxSeconds_) dt = std::min(dt, std::max(*maxSeconds_ - e.time(), 0.0) + 1e-9);
    return dt;
}

} // namespace ludo
