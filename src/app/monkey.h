#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ludo {

struct MonkeyReport {
    int sessions = 0;
    long long frames = 0;
    long long operations = 0;
    int matchesCompleted = 0;
    int scenesLoaded = 0;
    std::string problem;      // empty when every session kept the rules
    uint64_t failedSeed = 0;  // the session that broke them
    std::string failedRecord; // its match record, for --replay
    std::string brokenAssets; // a scene that does not load: no session ran
};

// Seeded random input over whole sessions: presses on every button of the current scene,
// shown or not, at random moments (during the roll's wait, mid-walk, with a dialog or an
// advert open, around scene loads), keyboard shortcuts, taps anywhere, odd frame times.
// After every operation the match state must keep the rules of the game.
// `stop`, asked every frame, ends the run early (a signal); the report covers what ran.
// Every scene of the game is loaded once first: a broken one is no rule broken.
MonkeyReport runMonkey(const std::string& assetDir, uint64_t firstSeed, int sessions,
                       int framesPerSession = 3000, const std::function<bool()>& stop = {});

} // namespace ludo
