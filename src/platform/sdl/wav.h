#pragma once
// The WAV reader of the mixer: a clip file's bytes to the samples it mixes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

// One channel: the game's sounds are mono and never placed left or right, and a stereo copy of
// each clip would double what the clips hold in memory.
constexpr int kMixRate = 44100, kMixChannels = 1;
// Rates a sound file may have: below or above these it is damaged, and converting it would
// multiply its size without bound (a 10 KB file at 1 Hz is gigabytes at 44.1 kHz).
constexpr int kMinWavRate = 1000, kMaxWavRate = 384000;
// The most a clip may take once converted: a few minutes of sound.
constexpr size_t kMaxClipSamplesBytes = 64u << 20;

// Decodes a WAV file's bytes to 16-bit samples of kMixChannels at kMixRate. Empty on success, else
// one phrase saying why the file is refused.
std::string decodeWav(const void* bytes, size_t size, std::vector<int16_t>& samples);

} // namespace sdl
