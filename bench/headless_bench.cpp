// Whole four-player autoplay matches on the virtual clock, nothing drawn: how many a second
// one core plays, and what a frame and a turn cost.
#include "bench_support.h"

#include <benchmark/benchmark.h>

namespace {

// The seeds cycle so that every run of the benchmark plays the same mix of matches.
constexpr uint64_t kSeeds = 16;

void report(benchmark::State& state, const bench::MatchCounts& total, uint64_t matches) {
    using benchmark::Counter;
    state.counters["matches/s"] = Counter(static_cast<double>(matches), Counter::kIsRate);
    state.counters["frames/match"] =
        static_cast<double>(total.frames) / static_cast<double>(matches);
    state.counters["turns/match"] = static_cast<double>(total.rolls) / static_cast<double>(matches);
    state.counters["initDice/match"] =
        static_cast<double>(total.initializeDice) / static_cast<double>(matches);
    // Inverted rates: seconds per frame and per turn, shown in the unit of the name.
    state.counters["ns/frame"] =
        Counter(static_cast<double>(total.frames) * 1e-9, Counter::kIsRate | Counter::kInvert);
    state.counters["us/turn"] =
        Counter(static_cast<double>(total.rolls) * 1e-6, Counter::kIsRate | Counter::kInvert);
    state.counters["us/initDice"] = Counter(static_cast<double>(total.initializeDice) * 1e-6,
                                            Counter::kIsRate | Counter::kInvert);
}

// Loads the board on `e`, plays one match and adds its counts; false (with the benchmark
// marked as failed) when the board does not load or the match does not finish.
bool playOne(benchmark::State& state, runtime::Runtime& e, uint64_t seed,
             bench::MatchCounts& total) {
    if (!e.loadSceneNow("Ludo")) {
        state.SkipWithError("the board scene did not load");
        return false;
    }
    const bench::MatchCounts m = bench::playMatch(e, seed);
    if (!m.finished) {
        state.SkipWithError("a match did not reach its game-completed dialog");
        return false;
    }
    total.frames += m.frames;
    total.rolls += m.rolls;
    total.initializeDice += m.initializeDice;
    return true;
}

// A new engine for every match: construction, script registration and the board load are
// part of the figure, as for a fresh `ludo --headless` process minus exec and the menu.
void BM_MatchFreshEngine(benchmark::State& state) {
    bench::MatchCounts total;
    uint64_t n = 0;
    for (auto _ : state) {
        const uint64_t seed = 1 + n % kSeeds;
        auto e = bench::makeEngine(seed);
        if (!playOne(state, *e, seed, total)) return;
        ++n;
    }
    report(state, total, n);
}
BENCHMARK(BM_MatchFreshEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One engine for the whole run; the board scene is loaded again for every match.
void BM_MatchReusedEngine(benchmark::State& state) {
    auto e = bench::makeEngine(1);
    bench::MatchCounts total;
    uint64_t n = 0;
    for (auto _ : state) {
        if (!playOne(state, *e, 1 + n % kSeeds, total)) return;
        ++n;
    }
    report(state, total, n);
}
BENCHMARK(BM_MatchReusedEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
