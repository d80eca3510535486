#pragma once
// The loop's source for a person or autoplay: the menu's player choice, the autoplay press
// and the time limit, and the headless clock's choice of the next frame's length.
#include "autoplay.h"
#include "loop.h"

#include <memory>
#include <optional>

namespace runtime {
class Runtime;
}

namespace ludo {

// The headless clock's next frame: kHeadlessFrame, or a jump to the next routine or advert
// when nothing moves and no press is queued; never past `until`.
constexpr double kHeadlessFrame = 1.0 / 30.0;
double headlessFrame(runtime::Runtime& e, std::optional<double> until);

struct StepperSetup {
    int players = 0;                    // 0: nobody presses the menu's choice
    std::unique_ptr<Autoplay> autoplay; // null: nobody plays
    std::optional<double> maxSeconds;   // game time at which the run stops
};

class Stepper : public InputSource {
public:
    static constexpr double kStuckSeconds = 600;
    explicit Stepper(StepperSetup setup);

    // Queues this frame's presses; says whether the run ends here instead.
    End beforeFrame(runtime::Runtime& e) override { return beforeFrame(e, true); }
    // `play` false holds the autoplay back for one frame (the monkey mixes its own presses in).
    // A run that waits for a press that cannot come (no choice button on the menu, nothing
    // for the autoplay to press) fails the engine with one line after kStuckSeconds.
    End beforeFrame(runtime::Runtime& e, bool play);
    // The headless clock's next frame: 1/30 s, or a jump to the next routine or advert when
    // nothing moves; none when nothing will ever happen again.
    std::optional<double> frameLength(runtime::Runtime& e) override;
    // Autoplay keeps the headless clock in a window too; a person goes by the real one.
    bool ownClock() const override { return autoplay_ != nullptr; }
    bool busy() const override { return ownClock() || !choicePressed_; }
    // The autoplay presses nothing while a piece walks, unless an advert shows (the runtime
    // coasts no frame then); the time limit and the stuck check bound the promise.
    std::optional<Quiet> quiet(const runtime::Runtime& e) const override;

    Autoplay* autoplay() const { return autoplay_.get(); }

private:
    int players_;
    bool choicePressed_;
    std::unique_ptr<Autoplay> autoplay_;
    std::optional<double> maxSeconds_;
    // The last sign of progress (a scene load, a press) and when it was, in game time.
    uint64_t seenGeneration_ = 0, seenActions_ = 0;
    double progressAt_ = 0;
};

} // namespace ludo
