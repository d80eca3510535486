#pragma once
// The WAV reader of the mixer: a clip file's bytes to the samples it mixes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

constexpr int kMixRate = 44100, kMixChannels = 2;
// Rates a sound file may have: below or above these it is damaged, and converting it would
// multiply its size without bound (a 10 KB file at 1 Hz is gigabytes at 44.1 kHz).
constexpr int kMinWavRate = 1000, kMaxWavRate = 384000;
// The most a clip may take once converted: a few minutes of sound.
constexpr size_t kMaxClipSamplesBytes = 64u << 20;

// Decodes a WAV file's bytes to 16-bit stereo at kMixRate. Empty on success, else one
// phrase saying why the file is refused.
std::string decodeWav(const void* bytes, size_t size, std::vector<int16_t>& samples);

} // namespace sdl
