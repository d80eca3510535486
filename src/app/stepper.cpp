#include "stepper.h"

#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <string>

namespace ludo {

Stepper::Stepper(runtime::Runtime& e, StepperSetup setup)
    : e_(e), players_(setup.players), choicePressed_(setup.players == 0),
      autoplay_(std::move(setup.autoplay)), maxSeconds_(setup.maxSeconds) {
}

Stepper::Next Stepper::beforeFrame(bool play) {
    if (!choicePressed_) choicePressed_ = pressPlayerChoice(e_, players_);
    if (play && autoplay_ && autoplay_->step(e_)) return Next::MatchesOver;
    const uint64_t actions = autoplay_ ? autoplay_->actions() : 0;
    if (e_.sceneGeneration() != seenGeneration_ || actions != seenActions_) {
        seenGeneration_ = e_.sceneGeneration();
        seenActions_ = actions;
        progressAt_ = e_.time();
    } else if ((!choicePressed_ || (play && autoplay_)) &&
               e_.time() - progressAt_ > kStuckSeconds) {
        e_.fail(!choicePressed_ ? "the menu has no button for " + std::to_string(players_) +
                                      " players: the run can make no progress"
                                : "autoplay: nothing to press in " +
                                      std::to_string(static_cast<int>(kStuckSeconds)) +
                                      " s of game time: the run can make no progress");
    }
    if (maxSeconds_ && e_.time() >= *maxSeconds_) return Next::TimeUp;
    return Next::Frame;
}

std::optional<double> Stepper::headlessDelta() const {
    constexpr double kFrame = 1.0 / 30.0;
    double dt = kFrame;
    if (!e_.animating() && !e_.inputPending() && !e_.ads().interstitialShowing()) {
        // Nothing moves: skip to the next routine or advert, unless a press is queued.
        if (auto due = e_.nextDue(); due && *due > e_.time() + kFrame) dt = *due - e_.time();
    }
    // Nobody will ever press anything: the run is over.
    if (!autoplay_ && !e_.nextDue() && !e_.animating() && choicePressed_ && !maxSeconds_)
        return std::nullopt;
    if (maxSeconds_) dt = std::min(dt, std::max(*maxSeconds_ - e_.time(), 0.0) + 1e-9);
    return dt;
}

} // namespace ludo
