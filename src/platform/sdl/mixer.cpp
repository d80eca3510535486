// Sound through SDL_mixer: one chunk per clip, a channel per playing sound. SDL's audio
// thread wakes every few milliseconds to mix even silence, so the device is closed while
// nothing plays and opened again, before mixing starts, by the next sound.
#include "window.h"

#include "../engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

constexpr int kRate = 44100, kChannels = 16;

bool openDevice() {
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) != 0) return false;
    Mix_AllocateChannels(kChannels);
    return true;
}

SdlMixer::DeviceFormat currentFormat() {
    SdlMixer::DeviceFormat f;
    Mix_QuerySpec(&f.rate, &f.format, &f.channels);
    return f;
}

} // namespace

std::unique_ptr<SdlMixer> SdlMixer::open(engine::Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("audio: no audio device (") + SDL_GetError() +
                    "); the game runs silently");
        return nullptr;
    }
    if (!openDevice()) {
        log.warning(std::string("audio: no audio device (") + Mix_GetError() +
                    "); the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto mixer = std::unique_ptr<SdlMixer>(new SdlMixer(log));
    mixer->format_ = currentFormat();
    return mixer;
}

SdlMixer::~SdlMixer() {
    if (deviceOpen_) Mix_HaltChannel(-1);
    for (void* c : chunks_)
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    if (deviceOpen_) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixer::load(const std::string& path) {
    if (!deviceOpen_ && !reopen()) return -1;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        // The engine logs the one line that names the clip; the reason is kept for it.
        lastError_ = std::string(Mix_GetError());
        return -1;
    }
    chunks_.push_back(chunk);
    paths_.push_back(path);
    return static_cast<int>(chunks_.size()) - 1;
}

void SdlMixer::update(double now) {
    if (!deviceOpen_) return;
    if (Mix_Playing(-1) > 0) {
        silentSince_ = -1;
        return;
    }
    if (silentSince_ < 0) silentSince_ = now;
    if (now - silentSince_ < kLingerSeconds) return;
    Mix_CloseAudio();
    deviceOpen_ = false;
    voices_.clear();
    silentSince_ = -1;
}

bool SdlMixer::reopen() {
    if (!openDevice()) {
        if (!warnedReopen_)
            log_->warning(std::string("audio: cannot open the audio device again (") +
                          Mix_GetError() + "); sounds are skipped until it opens");
        warnedReopen_ = true;
        return false;
    }
    deviceOpen_ = true;
    silentSince_ = -1;
    const DeviceFormat now = currentFormat();
    if (!(now == format_)) {
        // Another format than the clips were converted to: convert them again.
        for (size_t i = 0; i < chunks_.size(); ++i) {
            if (chunks_[i]) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunks_[i]));
            chunks_[i] = Mix_LoadWAV(paths_[i].c_str());
        }
        format_ = now;
    }
    return true;
}

void SdlMixer::play(const audio::AudioClip& clip, uint64_t source, float volume, bool loop) {
    if (clip.handle < 0 || clip.handle >= static_cast<int>(chunks_.size())) return;
    if (!deviceOpen_ && !reopen()) return;
    if (!chunks_[clip.handle]) return;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(chunks_[clip.handle]);
    // The same source playing the same clip again restarts it on its channel.
    int channel = -1;
    auto voice = std::find_if(voices_.begin(), voices_.end(),
                              [source](const auto& v) { return v.first == source; });
    if (voice != voices_.end() && Mix_Playing(voice->second) &&
        Mix_GetChunk(voice->second) == chunk)
        channel = voice->second;
    channel = Mix_PlayChannel(channel, chunk, loop ? -1 : 0);
    if (channel < 0) {
        if (!warnedFull_)
            log_->warning(std::string("audio: cannot play ") + clip.name + " (" + Mix_GetError() +
                          ")");
        warnedFull_ = true;
        return;
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (voice != voices_.end())
        voice->second = channel;
    else
        voices_.emplace_back(source, channel);
    // Forget voices whose channel has moved on to another source.
    std::erase_if(voices_, [&](const auto& v) { return v.first != source && v.second == channel; });
}

int SdlMixer::playing() const {
    return deviceOpen_ ? Mix_Playing(-1) : 0;
}

} // namespace sdl
