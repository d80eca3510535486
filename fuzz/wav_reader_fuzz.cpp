// Feeds arbitrary bytes to the mixer's WAV reader as if they were a sound file.
#include "platform/sdl/wav.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<int16_t> samples;
    const std::string why = sdl::decodeWav(data, size, samples);
    if (!why.empty() && !samples.empty()) __builtin_trap(); // a refused file gives no sound
    if (samples.size() * sizeof(int16_t) > sdl::kMaxClipSamplesBytes) __builtin_trap();
    if (samples.size() % sdl::kMixChannels != 0) __builtin_trap(); // whole stereo frames
    return 0;
}
