#include "loop.h"

#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"

#include <algorithm>

namespace ludo {

bool walksOnly(runtime::Runtime& e) {
    return !e.ads().interstitialShowing() && e.tweens().count() > 0;
}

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
    const double limit = until ? std::min(q->until, *until) : q->until;
    // The frame a coast stops short of (a contact, a walk's end, a routine) is still one the
    // source promised to leave alone: it runs here as run() would run it, a frame before the
    // limit so that the source's own clock and checks would have let it run too.
    size_t n = 0;
    for (;;) {
        n += e_.coast(q->frame, limit, false);
        if (e_.quitRequested() || !walksOnly(e_) || !(e_.time() + q->frame < limit)) {
            e_.tweens().settle();
            return n;
        }
        e_.frame(q->frame);
        ++n;
    }
}

bool Loop::step() {
    if (!prepare()) return false;
    run();
    return true;
}

} // namespace ludo
