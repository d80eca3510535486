/*
 * Flips the mute flag in the mixer and reads it back to pick the icon; no copy is kept here that
 * could drift from it.
 */
#include "mute_button.h"

#include "platform/audio/audio.h"
#include "platform/runtime/runtime.h"

namespace ludo {

MuteButton::MuteButton() {
    field("soundOn", &soundOn);
    field("soundOff", &soundOff);
    viewOperation("toggleMute", [this] { toggleMute(); });
}

void MuteButton::start() {
    // An earlier mute must show at once.
    showState();
}

void MuteButton::toggleMute() {
    audio::Mixer& mixer = runtime::of(*this).mixer();
    mixer.setMuted(!mixer.muted());
    showState();
}

void MuteButton::showState() {
    const bool muted = runtime::of(*this).mixer().muted();
    soundOn->setActive(!muted);
    soundOff->setActive(muted);
}

} // namespace ludo
