#pragma once
#include "../engine/object.h"

#include <functional>
#include <string>
#include <vector>

namespace audio {

// A loaded sound; owned by the engine for the whole process, shared by every scene.
struct AudioClip {
    std::string name;
    int handle = -1; // the mixer's id, -1 when the file could not be loaded
};

// Where sounds end up. Implementations: our own mixer on SDL audio in a window, NullMixer
// elsewhere.
class Mixer {
public:
    virtual ~Mixer() = default;
    // Loads a clip file; -1 on failure (the caller logs it, with lastError()).
    virtual int load(const std::string& path) = 0;
    // Why the last load failed, one phrase.
    const std::string& lastError() const { return lastError_; }
    // `source` identifies the playing AudioSource, for mixers that track voices.
    virtual void play(const AudioClip& clip, uint64_t source, float volume, bool loop) = 0;

    // Silences every sound while set (for the rest of the run, or until unset): the play
    // requests still come, nothing is heard, and a mixer with a device keeps it closed.
    void setMuted(bool muted) {
        if (muted == muted_) return;
        muted_ = muted;
        mutedChanged();
    }
    bool muted() const { return muted_; }

protected:
    virtual void mutedChanged() {}
    std::string lastError_;

private:
    bool muted_ = false;
};

// Makes no sound: headless runs and tests. A test's mixer keeps every play request; the
// engine's own keeps none, so a run of any number of matches stays the same size.
class NullMixer : public Mixer {
public:
    struct Play {
        std::string clip;
        uint64_t source; // id of the playing AudioSource
    };
    explicit NullMixer(bool keepPlays = true) : keepPlays_(keepPlays) {}
    int load(const std::string& path) override;
    void play(const AudioClip& clip, uint64_t source, float volume, bool loop) override;

    std::vector<Play> plays;

private:
    bool keepPlays_;
    int loaded_ = 0;
};

// The largest sound file either mixer opens.
constexpr std::uintmax_t kMaxClipBytes = 64 * 1024 * 1024;

// A sound source on a scene object.
// The mixer a runtime's sources play through, held in one place so that the runtime can
// put another mixer behind it (the window's device) without telling every source.
struct Output {
    Mixer* mixer = nullptr;
    // Told of every sound played, before the mixer hears of it (the match record lists them).
    std::function<void(const AudioClip&)> played;
};

class AudioSource : public engine::Component {
public:
    AudioSource();
    AudioClip* clip = nullptr;
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1.0f;
    const Output* output = nullptr; // where it plays, given by whoever adds it; none: silent
    uint64_t id() const { return id_; }
    void play();

private:
    uint64_t id_;
};

// Plays a source that may belong to a scene that is gone: then it does nothing.
inline void play(const engine::WeakRef<AudioSource>& source) {
    if (AudioSource* s = source.get()) s->play();
}

} // namespace audio
