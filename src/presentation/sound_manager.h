#pragma once
#include "platform/audio/audio.h"
#include "platform/engine/script.h"

namespace ludo {

// Gives every script six ready-made sound sources. Each scene that plays sounds carries one;
// its scene start replaces the six shared sources. The sources belong to the manager's
// object: once that scene is gone the shared references are stale, and playing one is a
// no-op (audio::play checks), never a crash.
class SoundManagerScript : public engine::Script {
public:
    SoundManagerScript();
    void start() override;

    audio::AudioClip* buttonAudioClip = nullptr;
    audio::AudioClip* dismissalAudioClip = nullptr;
    audio::AudioClip* diceAudioClip = nullptr;
    audio::AudioClip* winAudioClip = nullptr;
    audio::AudioClip* safeHouseAudioClip = nullptr;
    audio::AudioClip* playerAudioClip = nullptr;

    static inline engine::WeakRef<audio::AudioSource> buttonAudioSource;
    static inline engine::WeakRef<audio::AudioSource> dismissalAudioSource;
    static inline engine::WeakRef<audio::AudioSource> diceAudioSource;
    static inline engine::WeakRef<audio::AudioSource> winAudioSource;
    static inline engine::WeakRef<audio::AudioSource> safeHouseAudioSource;
    static inline engine::WeakRef<audio::AudioSource> playerAudioSource;
    // Clears the six, for a new runtime: until its sound manager starts, none plays.
    static void forgetSources();

private:
    audio::AudioSource* AddAudio(audio::AudioClip* clip, bool playOnAwake, bool loop, float volume);
};

} // namespace ludo
