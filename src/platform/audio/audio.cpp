#include "audio.h"

#include "../engine/file_read.h"

namespace audio {

int NullMixer::load(const std::string& path) {
    // Nothing is decoded, but a missing file is still reported as the real mixer would.
    if (!engine::checkReadable(path, kMaxClipBytes).empty()) return -1;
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
    if (output && output->mixer) output->mixer->play(clip ? *clip : none, id_, volume, loop);
}

} // namespace audio
