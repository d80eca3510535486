#pragma once
// The window icon drawn from the game's SVG artwork, by the game itself: the shapes the
// artwork uses (rect with rounded corners, circle, polygon, groups passing their fill on) in
// flat colours with strokes. Anything else in the file is left out. No SDL in here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

// The document drawn into a square of `pixels` a side (0xAARRGGBB, straight alpha), its
// view box fitted in and centred; empty with `why` set when the root <svg> gives no width
// and height or view box.
std::vector<uint32_t> drawSvgIcon(std::string_view svg, int pixels, std::string* why);

} // namespace sdl
