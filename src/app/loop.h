#pragma once
// The one frame loop of every run. A source feeds it: what is pressed before each frame and
// how long the frame lasts (a person or autoplay on the headless clock, the monkey, a record
// being replayed or watched, a share code). Headless runs, screenshots, replays, the monkey,
// the bench and the window all step through it; the window only adds drawing, input and
// waiting for the real clock.
#include <optional>

namespace runtime {
class Runtime;
}

namespace ludo {

class InputSource {
public:
    virtual ~InputSource() = default;
    enum class End { None, MatchesOver, TimeUp, Exhausted };
    // Queues the presses of the frame about to run, or says the run ends before it.
    virtual End beforeFrame(runtime::Runtime& e) = 0;
    // That frame's length on the source's own clock; none when nothing will happen again.
    virtual std::optional<double> frameLength(runtime::Runtime& e) = 0;
    // False for a person at a window: the real clock times the frames, not the source.
    virtual bool ownClock() const { return true; }
    // Something is to be pressed soon without anybody's input: a window must not sleep.
    virtual bool busy() const { return ownClock(); }
    // A source may promise to press nothing and end nothing in the frames that start while
    // pieces walk and no advert shows (walksOnly), every frame `frame` long, until game time
    // `until`: those frames can then run without being prepared, coasted (Runtime::coast)
    // where only the walks move on. None: no promise, every frame is prepared.
    struct Quiet {
        double frame;
        double until;
    };
    virtual std::optional<Quiet> quiet(const runtime::Runtime&) const { return std::nullopt; }
};

// Pieces walk and no advert shows: a person, or the autoplay, waits for the walk's end.
bool walksOnly(runtime::Runtime& e);

class Loop {
public:
    Loop(runtime::Runtime& e, InputSource& source) : e_(e), source_(source) {}
    // Picks the next frame: queues its presses and chooses its length (`realDt` for a source
    // without a clock of its own, when a window gives one). Asked again before run(), it
    // gives the same frame. None: the run ends here, end() says why.
    std::optional<double> prepare(std::optional<double> realDt = std::nullopt);
    // Runs the frame prepared.
    void run();
    // Both: one frame on the source's clock. False once the run is over.
    bool step();
    // After a frame, the quiet frames that follow (InputSource::quiet), none past `until`,
    // run at once: coasted where only walks move on, run as they are where a walk reaches a
    // contact or ends; how many. Only where nothing draws.
    size_t coast(std::optional<double> until = std::nullopt);
    InputSource::End end() const { return end_; }
    InputSource& source() const { return source_; }

private:
    runtime::Runtime& e_;
    InputSource& source_;
    std::optional<double> prepared_;
    InputSource::End end_ = InputSource::End::None;
};

} // namespace ludo
