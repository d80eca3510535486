#include "audio.h"

#include "../engine/file_read.h"

namespace audio {

int NullMixer::load(const std::string& path) {
    // Nothing is decoded, but a missing file is still reported as the real mixer would.
    lastError_ = engine::checkReadable(path, kMaxClipBytes);
    if (!lastError_.empty()) return -1;
    return loaded_++;
}

void NullMixer::play(const AudioClip& clip, uint64_t source, float, bool) {
    if (keepPlays_) plays.push_back({clip.name, source});
}

namespace {
uint64_t nextSourceId = 1;
}

AudioSource::AudioSource() : id_(nextSourceId++) {
}

void AudioSource::play() {
    static const AudioClip none{};
    const AudioClip& played = clip ? *clip : none;
    if (!output) return;
    if (output->played) output->played(played);
    if (output->mixer) output->mixer->play(played, id_, volume, loop);
}

} // namespace audio
