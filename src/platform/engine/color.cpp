/*
 * Parses a hash sign followed by six or eight hex digits, in either case, into a colour, and
 * returns nullopt for other text.
 */
#include "math.h"

namespace engine {

std::optional<Color> Color::parse(std::string_view t) {
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The last byte keeps 255 when only six digits are given.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (t.size() - 1) / 2; ++i) {
        const int hi = hex(t[1 + 2 * i]), lo = hex(t[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The pair "8f" gives 8 * 16 + 15 = 143.
        v[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color{v[0], v[1], v[2], v[3]};
}

} // namespace engine
