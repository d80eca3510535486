#pragma once
#include "platform/engine/script.h"

namespace ludo {

// The speaker button: mutes and unmutes every sound for the rest of the run (nothing is
// saved). The switch is at the mixer, so every play request still happens as before; only
// nothing is heard. It shows one of its two icons, the one for the mixer's state.
class MuteButton : public engine::Script {
public:
    MuteButton();
    void start() override;

    engine::GameObject* soundOn = nullptr;
    engine::GameObject* soundOff = nullptr;

    void toggleMute();

private:
    void showState();
};

} // namespace ludo
