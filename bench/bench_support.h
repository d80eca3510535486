#pragma once
// Shared by the benchmark programs: a board engine set up as the game sets one up, a
// headless match driven through the game's loop as `ludo --headless --autoplay` drives one, and the
// heap counters kept by the replaced operator new in alloc_count.cpp.
#include "app/autoplay.h"
#include "app/game_scripts.h"
#include "app/loop.h"
#include "app/stepper.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace bench {

// Heap traffic of the whole process since it started (every operator new and delete).
struct HeapCounts {
    uint64_t allocations = 0;
    uint64_t frees = 0;
    uint64_t bytes = 0;
};
HeapCounts heapCounts();

struct MatchCounts {
    uint64_t frames = 0;
    uint64_t initializeDice = 0; // InitializeDice run as an operation (end of a walk)
    uint64_t rolls = 0;          // DiceRoll operations: one per turn taken
    bool finished = false;
};

// An engine with the game's scripts, no adverts, four players chosen.
inline std::unique_ptr<runtime::Runtime> makeEngine(uint64_t seed) {
    runtime::RuntimeConfig config;
    config.assetDir = LUDO_SOURCE_ASSETS;
    config.seed = seed;
    config.keepParsedScenes = true; // as a headless run has it
    config.drawn = false;
    auto e = std::make_unique<runtime::Runtime>(config);
    ludo::registerGameScripts(*e);
    ludo::MainMenuScript::howManyPlayers = 4;
    e->ads().setServing(false);
    return e;
}

// Counts the turn operations into `counts` for as long as the subscription lives.
[[nodiscard]] inline engine::Subscription countOperations(runtime::Runtime& e,
                                                          MatchCounts& counts) {
    return e.afterOperation.subscribe([&counts](std::string_view op) {
        if (op == "InitializeDice")
            ++counts.initializeDice;
        else if (op == "DiceRoll")
            ++counts.rolls;
    });
}

// Plays the board scene already loaded in `e` to its game-completed dialog through the
// game's own loop on the headless clock, as `ludo --headless --autoplay` plays it. Stops
// after `maxFrames` whatever happens.
inline MatchCounts playMatch(runtime::Runtime& e, uint64_t seed, uint64_t maxFrames = 2'000'000) {
    MatchCounts counts;
    engine::Subscription listener = countOperations(e, counts);
    ludo::StepperSetup setup;
    setup.autoplay = std::make_unique<ludo::Autoplay>(seed, 1);
    ludo::Stepper player(std::move(setup));
    ludo::Loop loop(e, player);
    while (counts.frames < maxFrames && e.fatalError().empty() && loop.step())
        counts.frames += 1 + loop.coast();
    counts.finished = loop.end() == ludo::InputSource::End::MatchesOver;
    listener.reset();
    return counts;
}

} // namespace bench
