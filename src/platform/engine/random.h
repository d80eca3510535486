#pragma once
#include <cstdint>

namespace engine {

// PCG32: small, fast, and the same sequence on every platform for a given seed.
class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL);
    uint32_t next();
    // Uniform integer in [lo, hiExclusive); lo when the range is empty.
    int range(int lo, int hiExclusive);

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

} // namespace engine
