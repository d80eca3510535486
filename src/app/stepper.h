#pragma once
// What every run does around a frame, whatever drives it (the headless clock, a screenshot,
// the window, the monkey): the menu's player choice, the autoplay press and the time limit,
// and the headless clock's choice of the next frame's length.
#include "autoplay.h"

#include <memory>
#include <optional>

namespace runtime {
class Runtime;
}

namespace ludo {

struct StepperSetup {
    int players = 0;                    // 0: nobody presses the menu's choice
    std::unique_ptr<Autoplay> autoplay; // null: nobody plays
    std::optional<double> maxSeconds;   // game time at which the run stops
};

class Stepper {
public:
    static constexpr double kStuckSeconds = 600;
    Stepper(runtime::Runtime& e, StepperSetup setup);

    enum class Next { Frame, MatchesOver, TimeUp };
    // Queues this frame's presses; says whether the run ends here instead. `play` false
    // holds the autoplay back for one frame (the monkey mixes its own presses in). A run
    // that waits for a press that cannot come (no choice button on the menu, nothing for
    // the autoplay to press) fails the engine with one line after kStuckSeconds.
    Next beforeFrame(bool play = true);
    // The headless clock's next frame: 1/30 s, or a jump to the next routine or advert when
    // nothing moves; none when nothing will ever happen again.
    std::optional<double> headlessDelta() const;

    Autoplay* autoplay() const { return autoplay_.get(); }
    bool choicePressed() const { return choicePressed_; }

private:
    runtime::Runtime& e_;
    int players_;
    bool choicePressed_;
    std::unique_ptr<Autoplay> autoplay_;
    std::optional<double> maxSeconds_;
    // The last sign of progress (a scene load, a press) and when it was, in game time.
    uint64_t seenGeneration_ = 0, seenActions_ = 0;
    double progressAt_ = 0;
};

} // namespace ludo
