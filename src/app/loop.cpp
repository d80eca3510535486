#include "loop.h"

#include "platform/runtime/runtime.h"

#include <algorithm>

namespace ludo {

std::optional<double> Loop::prepare(std::optional<double> realDt) {
    if (prepared_) return prepared_;
    end_ = source_.beforeFrame(e_);
    if (end_ != InputSource::End::None) return std::nullopt;
    prepared_ = realDt && !source_.ownClock() ? realDt : source_.frameLength(e_);
    if (!prepared_) end_ = InputSource::End::Exhausted;
    return prepared_;
}

void Loop::run() {
    if (!prepared_) return;
    const double dt = *prepared_;
    prepared_.reset();
    e_.frame(dt);
}

size_t Loop::coast(std::optional<double> until) {
    // Nothing walks (or a scene is loading): no frame can coast, whatever the source promises.
    if (prepared_ || end_ != InputSource::End::None || !e_.animating()) return 0;
    const std::optional<InputSource::Quiet> q = source_.quiet(e_);
    if (!q) return 0;
    return e_.coast(q->frame, until ? std::min(q->until, *until) : q->until);
}

bool Loop::step() {
    if (!prepare()) return false;
    run();
    return true;
}

} // namespace ludo
