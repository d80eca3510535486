#pragma once
// What `--stats` prints after a run of automatic matches: how often each face came up with
// the chi-square test of a fair die, the share of matches each seat won, and the mean match
// length in rolls.
#include "platform/engine/hook.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace runtime {
class Runtime;
}

namespace ludo {

class GameScript;

// Pearson's chi-square of face counts against a fair die (five degrees of freedom), and the
// chance of a statistic at least that large from a fair one.
struct ChiSquare {
    double statistic = 0;
    double p = 1;
};
ChiSquare fairDieTest(const std::array<uint64_t, 6>& faces);
// The chance that a fair die's statistic is at least `statistic`.
double fairDieTail(double statistic);

// Watches the engine's operations while it lives: the face of every roll, and at each
// game-completed dialog the seat that finished first and the match's number of rolls.
class MatchStats {
public:
    explicit MatchStats(runtime::Runtime& engine);
    std::string report() const;

    const std::array<uint64_t, 6>& faces() const { return faces_; }
    uint64_t matches() const { return matches_; }

private:
    void afterOperation(std::string_view op);

    runtime::Runtime& engine_;
    engine::Subscription listener_; // ends with this object
    uint64_t generation_ = ~uint64_t{0};
    GameScript* board_ = nullptr; // the current scene's controller, if any
    std::array<uint64_t, 6> faces_{};
    std::array<uint64_t, 4> wins_{}; // red, green, blue, yellow
    std::vector<int> seated_;        // colour indexes, as the last board seated them
    uint64_t matches_ = 0, rollsInMatches_ = 0;
};

} // namespace ludo
