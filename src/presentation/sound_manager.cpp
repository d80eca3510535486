/*
 * Turns each clip field into an audio source of its own on this object: start() builds them
 * through AddAudio() and keeps the pointers, and forgetSources() drops those pointers.
 */
#include "sound_manager.h"

#include "platform/runtime/runtime.h"

namespace ludo {

SoundManagerScript::SoundManagerScript() {
    field("buttonAudioClip", &buttonAudioClip);
    field("dismissalAudioClip", &dismissalAudioClip);
    field("diceAudioClip", &diceAudioClip);
    field("winAudioClip", &winAudioClip);
    field("safeHouseAudioClip", &safeHouseAudioClip);
    field("playerAudioClip", &playerAudioClip);
}

audio::AudioSource* SoundManagerScript::AddAudio(audio::AudioClip* clip, bool playOnAwake,
                                                 bool loop, float volume) {
    // The object holds the new source, so the returned pointer is only borrowed.
    auto& source = owner().add<audio::AudioSource>();
    source.clip = clip;
    source.playOnAwake = playOnAwake;
    source.loop = loop;
    source.volume = volume;
    source.output = &runtime::of(*this).output();
    return &source;
}

void SoundManagerScript::forgetSources() {
    // Lists addresses so that the members themselves are reset; the sources stay on the object,
    // and a later start() would add six more.
    for (auto* s : {&buttonAudioSource, &dismissalAudioSource, &diceAudioSource, &winAudioSource,
                    &safeHouseAudioSource, &playerAudioSource})
        *s = {};
}

void SoundManagerScript::start() {
    // The two flags are playOnAwake and loop, both off for all six.
    buttonAudioSource = AddAudio(buttonAudioClip, false, false, 1.0f);
    dismissalAudioSource = AddAudio(dismissalAudioClip, false, false, 1.0f);
    diceAudioSource = AddAudio(diceAudioClip, false, false, 1.0f);
    winAudioSource = AddAudio(winAudioClip, false, false, 1.0f);
    safeHouseAudioSource = AddAudio(safeHouseAudioClip, false, false, 1.0f);
    playerAudioSource = AddAudio(playerAudioClip, false, false, 1.0f);
}

} // namespace ludo
