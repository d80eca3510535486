#include "stepper.h"

#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

#include <algorithm>
#include <string>

namespace ludo {

Stepper::Stepper(StepperSetup setup)
    : players_(setup.players), choicePressed_(setup.players == 0),
      autoplay_(std::move(setup.autoplay)), maxSeconds_(setup.maxSeconds) {
}

namespace {

// Out of line: the message's strings would otherwise cost every frame's call its setup.
[[gnu::noinline, gnu::cold]] void failStuck(runtime::Runtime& e, bool choicePressed, int players) {
    e.fail(!choicePressed ? "the menu has no button for " + std::to_string(players) +
                                " players: the run can make no progress"
                          : "autoplay: nothing to press in " +
                                std::to_string(static_cast<int>(Stepper::kStuckSeconds)) +
                                " s of game time: the run can make no progress");
}

} // namespace

InputSource::End Stepper::beforeFrame(runtime::Runtime& e, bool play) {
    if (!choicePressed_) choicePressed_ = pressPlayerChoice(e, players_);
    // While a piece walks and no advert shows, the autoplay has nothing to press (most frames).
    if (play && autoplay_ && !walksOnly(e) && autoplay_->step(e)) return End::MatchesOver;
    const uint64_t actions = autoplay_ ? autoplay_->actions() : 0;
    if (e.sceneGeneration() != seenGeneration_ || actions != seenActions_) {
        seenGeneration_ = e.sceneGeneration();
        seenActions_ = actions;
        progressAt_ = e.time();
    } else if ((!choicePressed_ || (play && autoplay_)) && e.time() - progressAt_ > kStuckSeconds) {
        failStuck(e, choicePressed_, players_);
    }
    if (maxSeconds_ && e.time() >= *maxSeconds_) return End::TimeUp;
    return End::None;
}

double headlessFrame(runtime::Runtime& e, std::optional<double> until) {
    double dt = kHeadlessFrame;
    if (!e.animating() && !e.inputPending() && !e.ads().interstitialShowing()) {
        // Nothing moves: skip to the next routine or advert, unless a press is queued.
        if (auto due = e.nextDue(); due && *due > e.time() + kHeadlessFrame) dt = *due - e.time();
    }
    if (until) dt = std::min(dt, std::max(*until - e.time(), 0.0) + 1e-9);
    return dt;
}

std::optional<InputSource::Quiet> Stepper::quiet(const runtime::Runtime&) const {
    if (!choicePressed_) return std::nullopt;
    double until = progressAt_ + kStuckSeconds;
    if (maxSeconds_) until = std::min(until, *maxSeconds_);
    return Quiet{kHeadlessFrame, until};
}

std::optional<double> Stepper::frameLength(runtime::Runtime& e) {
    // Nobody will ever press anything: the run is over.
    if (!autoplay_ && !e.nextDue() && !e.animating() && choicePressed_ && !maxSeconds_)
        return std::nullopt;
    return headlessFrame(e, maxSeconds_);
}

} // namespace ludo
