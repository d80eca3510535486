// Loading a scene: the time and the heap allocations of one load (the previous scene's
// teardown included, as when the game goes from one scene to the next).
#include "bench_support.h"

#include "platform/engine/scene.h"
#include "platform/scene_data/scene_loader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void loadRepeatedly(benchmark::State& state, const std::string& scene) {
    auto e = bench::makeEngine(1);
    if (!e->loadSceneNow(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    const bench::HeapCounts before = bench::heapCounts();
    for (auto _ : state) {
        if (!e->loadSceneNow(scene)) {
            state.SkipWithError("the scene did not load");
            return;
        }
    }
    const bench::HeapCounts after = bench::heapCounts();
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs/load"] = static_cast<double>(after.allocations - before.allocations) / n;
    state.counters["frees/load"] = static_cast<double>(after.frees - before.frees) / n;
    state.counters["bytes/load"] =
        benchmark::Counter(static_cast<double>(after.bytes - before.bytes) / n,
                           benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void BM_LoadBoardScene(benchmark::State& state) {
    loadRepeatedly(state, "Ludo");
}
BENCHMARK(BM_LoadBoardScene)->Unit(benchmark::kMicrosecond);

void BM_LoadMenuScene(benchmark::State& state) {
    loadRepeatedly(state, "Main Menu");
}
BENCHMARK(BM_LoadMenuScene)->Unit(benchmark::kMicrosecond);

// The first load in a new engine: nothing cached yet (clips, script classes looked up once).
void BM_LoadBoardSceneFreshEngine(benchmark::State& state) {
    uint64_t allocs = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = bench::makeEngine(1);
        state.ResumeTiming();
        const bench::HeapCounts before = bench::heapCounts();
        if (!e->loadSceneNow("Ludo")) {
            state.SkipWithError("the scene did not load");
            return;
        }
        const bench::HeapCounts after = bench::heapCounts();
        allocs += after.allocations - before.allocations;
        bytes += after.bytes - before.bytes;
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs/load"] = static_cast<double>(allocs) / n;
    state.counters["bytes/load"] = benchmark::Counter(
        static_cast<double>(bytes) / n, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(BM_LoadBoardSceneFreshEngine)->Unit(benchmark::kMicrosecond);

// What the first board load of a process costs before its scripts start: the file read,
// parsed, checked into its recipe and built, with nothing kept from a previous load.
void BM_LoadBoardSceneFromFile(benchmark::State& state) {
    auto e = bench::makeEngine(1);
    std::string error;
    const bench::HeapCounts before = bench::heapCounts();
    for (auto _ : state) {
        if (!scene_data::loadScene(*e, "Ludo", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const bench::HeapCounts after = bench::heapCounts();
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs/load"] = static_cast<double>(after.allocations - before.allocations) / n;
}
BENCHMARK(BM_LoadBoardSceneFromFile)->Unit(benchmark::kMicrosecond);

} // namespace
