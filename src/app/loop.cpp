#include "loop.h"

#include "platform/runtime/runtime.h"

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

bool Loop::step() {
    if (!prepare()) return false;
    run();
    return true;
}

} // namespace ludo
