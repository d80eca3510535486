#pragma once
// The high-contrast theme: a palette switch over the scene's own colours. Near-white stays
// white and pale tints turn white ringed with their hue; other greys and dark colours turn
// black; every other colour goes to its purest, brightest hue, so the four sides stand
// apart. An outline is black on white or a hue, white on black. Shadows and dims
// (translucent greys) stay as they are.
#include "../engine/math.h"

#include <algorithm>

namespace sdl {

namespace contrast {
inline bool translucentGrey(engine::Color c) {
    const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    return c.a < 200 && (mx - mn) * 3 < std::max(mx, 1);
}
inline engine::Color pure(engine::Color c) {
    const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    if (mx == mn) return c;
    auto at = [&](int v) { return static_cast<uint8_t>((v - mn) * 255 / (mx - mn)); };
    return {at(c.r), at(c.g), at(c.b), c.a};
}
// White, black or a pure hue.
inline engine::Color fill(engine::Color c) {
    if (translucentGrey(c)) return c;
    const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const bool grey = (mx - mn) * 8 < std::max(mx, 1);
    if (grey) return mn >= 230 ? engine::Color{255, 255, 255, c.a} : engine::Color{0, 0, 0, c.a};
    if (mn >= 140) return {255, 255, 255, c.a}; // a pale tint: ringed with its hue
    if (mx < 130) return {0, 0, 0, c.a};
    return pure(c);
}
} // namespace contrast

inline engine::Color highContrastFill(engine::Color c) {
    return contrast::fill(c);
}

// The outline of a shape filled with `fillColour` (the scene's colours, before the theme).
inline engine::Color highContrastOutline(engine::Color fillColour, engine::Color outline) {
    if (contrast::translucentGrey(outline)) return outline;
    const engine::Color f = contrast::fill(fillColour);
    const int mx = std::max({fillColour.r, fillColour.g, fillColour.b});
    const int mn = std::min({fillColour.r, fillColour.g, fillColour.b});
    const uint8_t a = outline.a;
    if (f.r == 255 && f.g == 255 && f.b == 255 && mx - mn > 24) {
        engine::Color ring = contrast::pure(fillColour);
        ring.a = a;
        return ring;
    }
    if (f.r == 0 && f.g == 0 && f.b == 0) return {255, 255, 255, a};
    return {0, 0, 0, a};
}

} // namespace sdl
