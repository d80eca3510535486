#pragma once
#include "platform/engine/random.h"

#include <string>
#include <vector>

namespace runtime {
class Runtime;
}

namespace ludo {

class GameScript;

// Plays like a patient person: closes adverts, rolls whenever the roll button can be
// pressed, picks one of the highlighted pieces, and answers the game-completed dialog.
class Autoplay {
public:
    Autoplay(uint64_t seed, int games) : random_(seed ^ 0xa11ce5eedULL), games_(games) {}
    // Looks at the current scene and queues at most one press for the next frame (after the
    // close of a showing advert).
    // Returns true once the last match is over (its game-completed dialog is showing).
    bool step(runtime::Runtime& engine);
    // The colour words in the order they finished, over the current match.
    std::vector<std::string> finishOrder() const;
    int gamesCompleted() const { return completed_; }
    // Every press and closed advert so far: it stops growing when there is nothing to do.
    uint64_t actions() const { return actions_; }

private:
    engine::Random random_;
    int games_;
    int completed_ = 0;
    uint64_t actions_ = 0;
    uint64_t generation_ = 0;
    GameScript* board_ = nullptr; // the current scene's controller, if any
};

// Presses the menu's choice for `players` as a person would (queued for the next frame).
bool pressPlayerChoice(runtime::Runtime& engine, int players);

} // namespace ludo
