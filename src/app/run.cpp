#include "run.h"

#include "assets_dir.h"
#include "autoplay.h"
#include "game_scripts.h"
#include "match_record.h"
#include "platform/ads/ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

#include <cstdio>
#include <memory>
#include <random>

namespace ludo {

namespace {

uint64_t chooseSeed(const Options& o) {
    if (o.seed) return *o.seed;
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

void logToStderr(engine::Engine& e) {
    e.log().addSink([](engine::LogLevel, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    });
}

// Drives the game on a virtual clock: one frame is 1/30 s of game time, and when nothing
// walks and nothing can be pressed the clock jumps straight to the next thing due.
int runHeadless(engine::Engine& e, const Options& o, uint64_t seed) {
    std::unique_ptr<Autoplay> autoplay;
    if (o.autoplay) autoplay = std::make_unique<Autoplay>(seed, o.games);
    bool choicePressed = o.players == 0;
    constexpr double kFrame = 1.0 / 30.0;
    while (!e.quitRequested()) {
        if (!choicePressed) choicePressed = pressPlayerChoice(e, o.players);
        if (autoplay && autoplay->step(e)) {
            std::string order;
            for (const std::string& c : autoplay->finishOrder())
                order += (order.empty() ? "" : ", ") + c;
            std::printf("game completed; finished in order: %s\n", order.c_str());
            return 0;
        }
        if (o.maxSeconds && e.time() >= *o.maxSeconds) return 0;
        double dt = kFrame;
        if (!e.animating() && !e.inputPending() && !e.ads().interstitialShowing()) {
            // Nothing moves: skip to the next routine or advert, unless a press is queued.
            if (auto due = e.nextDue(); due && *due > e.time() + kFrame) dt = *due - e.time();
        }
        if (!autoplay && !e.nextDue() && !e.animating() && choicePressed && !o.maxSeconds) {
            // Nobody will ever press anything: the run is over.
            return 0;
        }
        if (o.maxSeconds) dt = std::min(dt, std::max(*o.maxSeconds - e.time(), 0.0) + 1e-9);
        e.frame(dt);
    }
    return e.fatalError().empty() ? 0 : 2;
}

} // namespace

int run(const Options& o, const char* argv0) {
    const uint64_t seed = chooseSeed(o);
    engine::EngineConfig config;
    config.assetDir = findAssetDir(o.assets, argv0);
    config.seed = seed;
    config.screenWidth = o.windowWidth;
    config.screenHeight = o.windowHeight;
    engine::Engine e(config);
    if (!o.quiet) logToStderr(e);
    registerGameScripts(e);
    e.ads().setServing(o.ads);

    std::unique_ptr<MatchRecorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<MatchRecorder>(e, o.record, seed, LUDO_VERSION);
        if (!recorder->ok()) {
            std::fprintf(stderr, "ludo: --record: cannot write '%s'\n", o.record.c_str());
            return 2;
        }
    }
    if (!o.headless || !o.screenshot.empty()) {
        std::fprintf(stderr, "ludo: this build has no window yet; run with --headless\n");
        return 2;
    }
    if (!e.loadSceneNow("Main Menu")) return 2;
    return runHeadless(e, o, seed);
}

} // namespace ludo
