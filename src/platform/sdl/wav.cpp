#include "wav.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace sdl {

namespace {

// SDL allocates each chunk at the length its header claims before reading it: a few bytes
// claiming 4 GB would take 4 GB. Every chunk must fit in the file.
std::string checkChunks(const uint8_t* p, size_t size) {
    auto u32 = [&](size_t at) {
        return static_cast<size_t>(p[at] | p[at + 1] << 8 | p[at + 2] << 16) |
               static_cast<size_t>(p[at + 3]) << 24;
    };
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return "not a WAV file";
    for (size_t at = 12; at + 8 <= size;) {
        const size_t length = u32(at + 4);
        if (length > size - at - 8)
            return "the file is cut short: a chunk claims " + std::to_string(length) + " bytes";
        at += 8 + length + (length & 1);
    }
    return {};
}

} // namespace

std::string decodeWav(const void* bytes, size_t size, std::vector<int16_t>& samples) {
    samples.clear();
    if (size > static_cast<size_t>(INT32_MAX)) return "the file is too large";
    if (std::string why = checkChunks(static_cast<const uint8_t*>(bytes), size); !why.empty())
        return why;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &data, &length)) return SDL_GetError();
    std::string why;
    SDL_AudioCVT cvt;
    if (wav.freq < kMinWavRate || wav.freq > kMaxWavRate)
        why = "its sample rate is " + std::to_string(wav.freq) + " Hz, outside " +
              std::to_string(kMinWavRate) + " to " + std::to_string(kMaxWavRate);
    else if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, kMixChannels,
                               kMixRate) < 0)
        why = SDL_GetError();
    // Converting needs the input times len_mult in one buffer and gives the input times
    // len_ratio; both are bounded before anything is allocated.
    const double converted = static_cast<double>(length) * (why.empty() ? cvt.len_ratio : 0);
    const double working = static_cast<double>(length) * (why.empty() ? cvt.len_mult : 0);
    if (why.empty() && (converted > kMaxClipSamplesBytes || working > 4.0 * kMaxClipSamplesBytes))
        why = "the sound is longer than " + std::to_string(kMaxClipSamplesBytes >> 20) +
              " MB once converted";
    if (!why.empty() || length == 0) {
        SDL_FreeWAV(data);
        return why;
    }
    std::vector<Uint8> buffer(static_cast<size_t>(length) * std::max(cvt.len_mult, 1));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return SDL_GetError();
    const size_t out = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    // Whole frames only: with two channels an odd sample out would swap the sides of a
    // looping clip.
    const size_t n = std::min(out, buffer.size()) / sizeof(int16_t);
    samples.resize(n - n % kMixChannels);
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    return {};
}

} // namespace sdl
