/*
 * Gathers figures over finished matches and formats them as a text report with a fairness test of
 * the die. After each engine operation the listener refreshes its cached board if the scene has
 * changed, then adds the board's own counts once the game-completed screen shows. Rolls of a match
 * that is broken off are therefore not counted. report() only reads the totals, so it can be
 * called at any point.
 */
#include "match_stats.h"

#include "match/game_script.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace ludo {

// Sums (count - expected)² / expected over the faces. Counts of 12, 8, 10, 10, 10, 10 give an
// expected 10 and a statistic of 0.4 + 0.4 = 0.8, with p about 0.977. Without rolls the default
// result, 0 and 1, avoids a division by zero.
ChiSquare fairDieTest(const std::array<uint64_t, 6>& faces) {
    double total = 0;
    for (uint64_t n : faces)
        total += static_cast<double>(n);
    if (total <= 0) return {};
    const double expected = total / 6;
    ChiSquare c;
    for (uint64_t n : faces)
        c.statistic +=
            (static_cast<double>(n) - expected) * (static_cast<double>(n) - expected) / expected;
    c.p = fairDieTail(c.statistic);
    return c;
}

// A statistic of about 11.07 gives 0.05. The final clamp keeps rounding from pushing the result
// outside 0 to 1.
double fairDieTail(double x) {
    if (x <= 0) return 1;
    // The chi-square tail for five degrees of freedom in closed form:
    // Q = erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) (1 + x/3).
    const double q = std::erfc(std::sqrt(x / 2)) +
                     std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2) * (1 + x / 3);
    return std::min(1.0, std::max(0.0, q));
}

MatchStats::MatchStats(runtime::Runtime& engine) : engine_(engine) {
    listener_ =
        engine.afterOperation.subscribe([this](std::string_view op) { afterOperation(op); });
}

void MatchStats::afterOperation(std::string_view op) {
    // board_ is a raw pointer into the scene, so it is looked up again whenever the generation
    // changes, before any use. generation_ starts at the largest value so that the first operation
    // does the lookup. seated_ survives a scene without a board, which lets the report still name
    // the last seats.
    if (engine_.sceneGeneration() != generation_) {
        generation_ = engine_.sceneGeneration();
        engine::Scene* scene = engine_.scene();
        board_ = scene ? scene->first<GameScript>() : nullptr;
        if (board_) {
            seated_.clear();
            for (Colour c : board_->seating->seated)
                seated_.push_back(index(c));
        }
    }
    // A match counts once it is over: its rolls (the board's own face counts) and the first
    // colour of its finishing order.
    if (!board_ || op != "GameCompletedRoutine" || !board_->gameCompletedScreen->showing()) return;
    ++matches_;
    for (size_t k = 0; k < faces_.size(); ++k) {
        faces_[k] += static_cast<uint64_t>(board_->faces[k]);
        rollsInMatches_ += static_cast<uint64_t>(board_->faces[k]);
    }
    // A match with an empty finishing order still counts as a match, but gives nobody a win.
    if (!board_->finishOrder.empty()) ++wins_[index(board_->finishOrder.front())];
}

std::string MatchStats::report() const {
    char line[160];
    std::string out;
    auto add = [&](const std::string& s) { out += s + "\n"; };
    uint64_t rolls = 0;
    for (uint64_t n : faces_)
        rolls += n;
    std::snprintf(line, sizeof line, "stats: %llu matches, %llu rolls",
                  static_cast<unsigned long long>(matches_),
                  static_cast<unsigned long long>(rolls));
    add(line);
    std::string faces = "faces:";
    for (size_t k = 0; k < faces_.size(); ++k) {
        std::snprintf(line, sizeof line, " %zu: %llu", k + 1,
                      static_cast<unsigned long long>(faces_[k]));
        faces += line;
    }
    add(faces);
    const ChiSquare c = fairDieTest(faces_);
    std::snprintf(line, sizeof line, "chi-square: %.3f (5 degrees of freedom), p = %.4g",
                  c.statistic, c.p);
    add(line);
    std::string wins = "wins (first to finish):";
    for (int s : seated_) {
        // Three wins in eight matches print as 37.5%; with no matches the share is 0 instead of a
        // division by zero.
        const double share = matches_ ? 100.0 * static_cast<double>(wins_[static_cast<size_t>(s)]) /
                                            static_cast<double>(matches_)
                                      : 0;
        std::snprintf(line, sizeof line, " %s %.1f%%",
                      std::string(colourWord(static_cast<Colour>(s))).c_str(), share);
        wins += line;
    }
    add(wins);
    std::snprintf(line, sizeof line, "mean match length: %.1f rolls",
                  matches_ ? static_cast<double>(rollsInMatches_) / static_cast<double>(matches_)
                           : 0.0);
    add(line);
    return out;
}

} // namespace ludo
