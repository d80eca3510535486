#pragma once
// Whole pixels and back, for the overlays drawn straight in window pixels (the adverts, the
// watch bar).
#include <cmath>

namespace sdl::overlay {

inline int px(float v) {
    return static_cast<int>(std::lround(v));
}
inline float fl(int v) {
    return static_cast<float>(v);
}

} // namespace sdl::overlay
