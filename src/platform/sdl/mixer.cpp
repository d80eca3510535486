// Sound through SDL_mixer: one chunk per clip, a channel per playing sound.
#include "window.h"

#include "../audio/audio.h"
#include "../engine/file_read.h"
#include "../engine/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace sdl {

std::unique_ptr<SdlMixer> SdlMixer::open(engine::Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("audio: no audio device (") + SDL_GetError() +
                    "); the game runs silently");
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        log.warning(std::string("audio: no audio device (") + Mix_GetError() +
                    "); the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    return std::unique_ptr<SdlMixer>(new SdlMixer(log));
}

SdlMixer::~SdlMixer() {
    Mix_HaltChannel(-1);
    for (void* c : chunks_)
        Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlMixer::load(const std::string& path) {
    const std::string why = engine::checkReadable(path, audio::kMaxClipBytes);
    if (!why.empty()) {
        lastError_ = why;
        return -1;
    }
    // The file is ours to close: SDL_mixer leaks it when it knows no decoder for it.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        // The engine logs the one line that names the clip; the reason is kept for it.
        lastError_ = std::string(Mix_GetError());
        return -1;
    }
    chunks_.push_back(chunk);
    return static_cast<int>(chunks_.size()) - 1;
}

void SdlMixer::play(const audio::AudioClip& clip, uint64_t source, float volume, bool loop) {
    if (clip.handle < 0 || clip.handle >= static_cast<int>(chunks_.size())) return;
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
    return Mix_Playing(-1);
}

} // namespace sdl
