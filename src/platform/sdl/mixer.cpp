// Sound on SDL's audio device. The clips are WAV files, converted once to 16-bit mono at
// 44.1 kHz (SDL converts for a stereo device); SDL's audio thread mixes the playing voices. That
// thread wakes every few milliseconds even to mix silence, so the device is closed while nothing
// plays and opened again, before mixing starts, by the next sound.
#include "wav.h"
#include "window.h"

#include "../audio/audio.h"
#include "../engine/file_read.h"
#include "../engine/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl {

bool SdlMixer::openDevice(std::string* error) {
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = 512;
    want.callback = &SdlMixer::mix;
    want.userdata = this;
    // No allowed changes: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    silentSince_ = -1;
    return true;
}

std::unique_ptr<SdlMixer> SdlMixer::open(engine::Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("audio: no audio device (") + SDL_GetError() +
                    "); the game runs silently");
        return nullptr;
    }
    auto mixer = std::unique_ptr<SdlMixer>(new SdlMixer(log));
    std::string error;
    if (!mixer->openDevice(&error)) {
        log.warning("audio: no audio device (" + error + "); the game runs silently");
        mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return mixer;
}

SdlMixer::~SdlMixer() {
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixer::load(const std::string& path) {
    std::string why;
    const std::optional<std::string> bytes = engine::readFile(path, audio::kMaxClipBytes, &why);
    std::vector<int16_t> samples;
    if (bytes) why = decodeWav(bytes->data(), bytes->size(), samples);
    if (!why.empty()) {
        // The engine logs the one line that names the clip; the reason is kept for it.
        lastError_ = why;
        return -1;
    }
    if (device_) SDL_LockAudioDevice(device_);
    clips_.push_back(std::move(samples));
    if (device_) SDL_UnlockAudioDevice(device_);
    return static_cast<int>(clips_.size()) - 1;
}

// On SDL's audio thread, with the device locked.
void SdlMixer::mix(void* self, uint8_t* out, int bytes) {
    auto& m = *static_cast<SdlMixer*>(self);
    auto* dst = reinterpret_cast<int16_t*>(out);
    const size_t n = static_cast<size_t>(bytes) / sizeof(int16_t);
    std::memset(out, 0, static_cast<size_t>(bytes));
    for (Voice& v : m.voices_) {
        if (v.clip < 0) continue;
        const std::vector<int16_t>& clip = m.clips_[static_cast<size_t>(v.clip)];
        for (size_t i = 0; i < n && v.clip >= 0; ++i) {
            if (v.at >= clip.size()) {
                if (!v.loop || clip.empty()) {
                    v.clip = -1;
                    break;
                }
                v.at = 0;
            }
            const int s = dst[i] + clip[v.at++] * v.volume / 128;
            dst[i] = static_cast<int16_t>(std::clamp(s, -32768, 32767));
        }
        if (v.clip >= 0 && v.at >= clip.size() && !v.loop) v.clip = -1;
    }
}

void SdlMixer::update(double now) {
#ifdef __EMSCRIPTEN__
    // A browser starts a new audio context only from a person's gesture: keep this one.
    (void)now;
    return;
#endif
    if (!device_) return;
    if (playing() > 0) {
        silentSince_ = -1;
        return;
    }
    if (silentSince_ < 0) silentSince_ = now;
    if (now - silentSince_ < kLingerSeconds) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    silentSince_ = -1;
}

void SdlMixer::mutedChanged() {
    if (!device_) return;
    SDL_LockAudioDevice(device_);
    for (Voice& v : voices_)
        v.clip = -1;
    SDL_UnlockAudioDevice(device_);
#ifdef __EMSCRIPTEN__
    SDL_PauseAudioDevice(device_, muted() ? 1 : 0);
#else
    if (muted()) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        silentSince_ = -1;
    }
#endif
}

void SdlMixer::play(const audio::AudioClip& clip, uint64_t source, float volume, bool loop) {
    if (muted()) return;
    if (clip.handle < 0 || clip.handle >= static_cast<int>(clips_.size())) return;
    std::string error;
    if (!device_ && !openDevice(&error)) {
        if (!warnedReopen_)
            log_->warning("audio: cannot open the audio device again (" + error +
                          "); sounds are skipped until it opens");
        warnedReopen_ = true;
        return;
    }
    SDL_LockAudioDevice(device_);
    // The same source playing the same clip again restarts it on its voice.
    Voice* voice = nullptr;
    for (Voice& v : voices_)
        if (v.clip == clip.handle && v.source == source) voice = &v;
    if (!voice)
        for (Voice& v : voices_)
            if (v.clip < 0 && !voice) voice = &v;
    if (voice) {
        voice->source = source;
        voice->clip = clip.handle;
        voice->at = 0;
        voice->volume = static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * 128));
        voice->loop = loop;
    }
    SDL_UnlockAudioDevice(device_);
    if (!voice) {
        if (!warnedFull_)
            log_->warning("audio: cannot play " + clip.name + " (all " + std::to_string(kVoices) +
                          " voices busy)");
        warnedFull_ = true;
    }
}

int SdlMixer::playing() const {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    const int n = static_cast<int>(std::count_if(std::begin(voices_), std::end(voices_),
                                                 [](const Voice& v) { return v.clip >= 0; }));
    SDL_UnlockAudioDevice(device_);
    return n;
}

} // namespace sdl
