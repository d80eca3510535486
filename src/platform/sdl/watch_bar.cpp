// The bar of a watched match: its progress along the bottom edge, the match time and the
// speed button in the strip below the board, and a difference that stopped it.
#include "internal.h"

#include "overlay_units.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace sdl {

using raster::Kind;
using raster::Look;

namespace {

using overlay::fl;
using overlay::px;
// 1 at 540 by 960. Elsewhere the smaller ratio counts, so the parts fit both ways: 1080 by 1200
// gives 1.25.
float scaleOf(int w, int h) {
    return std::min(fl(w) / 540.f, fl(h) / 960.f);
}
// At least 3 pixels, so progress stays visible in a small window.
int barHeight(float s) {
    return std::max(3, px(4 * s));
}

} // namespace

void Window::watch(std::function<void(std::string_view control)> handler) {
    impl_->watchControl = std::move(handler);
    impl_->dirty = true;
}

void Window::setWatchBar(WatchBar bar) {
    Impl& m = *impl_;
    // A bar that would look the same asks for no redraw. Fractions are compared as pixels of the
    // current width: at 540, one pixel is about 0.00185. The stored bar is kept in that case, so
    // small steps add up against it until a pixel changes.
    if (m.watchBar && m.watchBar->label == bar.label && m.watchBar->status == bar.status &&
        m.watchBar->speed == bar.speed && m.watchBar->message == bar.message &&
        px(fl(m.outW) * static_cast<float>(m.watchBar->fraction)) ==
            px(fl(m.outW) * static_cast<float>(bar.fraction)))
        return;
    m.watchBar = std::move(bar);
    m.dirty = true;
}

// Worked out from the current output size on each call, so it holds after a resize. At 540 by 960
// the button is 44 wide at 490, 906.
View::PixelRect Window::Impl::speedButton() const {
    const float s = scaleOf(outW, outH);
    const int size = std::max(44, px(44 * s)), margin = px(6 * s);
    return {outW - margin - size, outH - barHeight(s) - margin - size, size, size};
}

// watchBar must be set. The message panel is drawn last so that it lies over the rest.
void Window::Impl::drawWatchBar() {
    const WatchBar& b = *watchBar;
    const float s = scaleOf(outW, outH);
    const int hb = barHeight(s);
    const engine::Color white{255, 255, 255, 255}, shade{0, 0, 0, 170};
    fillRect(0, outH - hb, outW, hb, {255, 255, 255, 70});
    // The clamp keeps a fraction outside 0 to 1 from running past the window.
    fillRect(0, outH - hb, px(fl(outW) * static_cast<float>(std::clamp(b.fraction, 0.0, 1.0))), hb,
             {255, 193, 7, 255});

    const View::PixelRect sb = speedButton();
    const float midY = fl(sb.y) + fl(sb.h) * 0.5f;
    // The label keeps clear of a bottom banner, which is centred and 320 wide at 540.
    const float room = std::max(fl(outW) * 0.5f - 160 * s - 16 * s, 60 * s);
    // Fitted to a fixed sample, not to the label, so the size does not jump as the digits change.
    // At 540 by 960 `room` is 94.
    text(b.label, fitSize("00:00 / 00:00", px(15 * s), true, room), true, white, 8 * s, midY,
         Align::Left, shade);
    if (!b.status.empty())
        text(b.status, fitSize(b.status, px(12 * s), false, room), false, white, 8 * s,
             midY - 18 * s, Align::Left, shade);

    Look button;
    button.kind = Kind::RoundRect;
    button.color = {38, 50, 56, 230};
    button.color2 = {255, 255, 255, 160};
    button.hasColor2 = true;
    button.line = 1;
    button.radius = std::round(8 * s);
    roundRect(button, sb.x, sb.y, sb.x + sb.w, sb.y + sb.h);
    text(b.speed, fitSize(b.speed, px(16 * s), true, fl(sb.w) - 6), true, white,
         fl(sb.x) + fl(sb.w) * 0.5f, midY, Align::Center);

    if (b.message.empty()) return;
    std::vector<std::string> lines;
    std::istringstream in(b.message);
    // An empty line inside the message still takes a row; a final newline adds none.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const int w = px(fl(outW) * 0.9f), lineH = px(24 * s);
    const int h = lineH * static_cast<int>(lines.size()) + px(24 * s);
    const int x = (outW - w) / 2, y = (outH - h) / 2;
    Look panel;
    panel.kind = Kind::Panel;
    panel.color = {255, 255, 255, 255};
    panel.radius = std::round(14 * s);
    panel.shadow = true;
    roundRect(panel, x, y, x + w, y + h);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool title = i == 0;
        // Each line is fitted by itself, with 12 * s left free on both sides, so a long one
        // shrinks alone.
        const int ts = fitSize(lines[i], px((title ? 18 : 14) * s), title, fl(w) - 24 * s);
        text(lines[i], ts, title,
             title ? engine::Color{183, 28, 28, 255} : engine::Color{38, 50, 56, 255},
             fl(x) + 12 * s, fl(y) + 12 * s + fl(lineH) * (static_cast<float>(i) + 0.5f),
             Align::Left);
    }
}

} // namespace sdl
