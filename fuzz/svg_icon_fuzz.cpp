// Feeds arbitrary bytes to the window icon's SVG drawing as if they were the artwork.
#include "platform/sdl/svg_icon.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int kPixels = 32;
    std::string why;
    const auto pixels = sdl::drawSvgIcon(
        std::string_view(reinterpret_cast<const char*>(data), size), kPixels, &why);
    // An icon is a whole square, or nothing and a reason.
    if (!pixels.empty() && pixels.size() != static_cast<size_t>(kPixels) * kPixels)
        __builtin_trap();
    if (pixels.empty() && why.empty()) __builtin_trap();
    return 0;
}
