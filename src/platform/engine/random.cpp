/*
 * Generates 32-bit numbers from a 64-bit state and maps them to integer ranges without bias.
 */
#include "random.h"

namespace engine {

Random::Random(uint64_t seed) {
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined in C++, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(hiExclusive) - lo);
    // Reject the short top end so every value is equally likely.
    const uint32_t limit = static_cast<uint32_t>(-span) % span;
    // For a span of 10 the limit is 6: draws 0 to 5 are repeated, leaving 4294967290 values, a
    // multiple of 10.
    uint32_t r;
    do
        r = next();
    while (r < limit);
    return static_cast<int>(static_cast<int64_t>(lo) + r % span);
}

} // namespace engine
