#include "run.h"

#include "announce_out.h"
#include "assets_dir.h"
#include "autoplay.h"
#include "console_log.h"
#include "game_scripts.h"
#include "loop.h"
#include "match_record.h"
#include "match_stats.h"
#include "monkey.h"
#include "platform/ads/ads.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "record_file.h"
#include "share_code.h"
#include "stepper.h"
#include "stop_signal.h"
#include "watch.h"
#include "web_share.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#ifdef LUDO_HAVE_SDL
#include "window_backend.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <optional>
#endif

namespace ludo {

namespace {

// The desktop's tools on files (replaying and watching records, writing them, the monkey
// soak, share codes of records, statistics) stay out of the browser build: its page passes
// only the game's own options, and a tab has no files to give them.
#ifdef __EMSCRIPTEN__
constexpr bool kFileTools = false;
#else
constexpr bool kFileTools = true;
#endif

// The engine of a run the process's exit ends: still pointed at, so the leak checker counts
// it as kept, not lost.
runtime::Runtime* engineLeftToExit = nullptr;

bool stopRequested(runtime::Runtime& e) {
    if (stopSignal() != 0) e.quit();
    return e.quitRequested();
}

uint64_t chooseSeed(const Options& o) {
    if (o.seed) return *o.seed;
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

std::string finishLine(const Autoplay& autoplay) {
    std::string order;
    for (const std::string& c : autoplay.finishOrder())
        order += (order.empty() ? "" : ", ") + c;
    return "game completed; finished in order: " + order;
}

Stepper makeStepper(const Options& o, uint64_t seed) {
    StepperSetup setup;
    setup.players = o.players;
    if (o.autoplay) setup.autoplay = std::make_unique<Autoplay>(seed, o.games);
    setup.maxSeconds = o.maxSeconds;
    return Stepper(std::move(setup));
}

void announceEnd(const Loop& loop, const Stepper& stepper) {
    if (loop.end() == InputSource::End::MatchesOver && stepper.autoplay())
        std::printf("%s\n", finishLine(*stepper.autoplay()).c_str());
}

// Drives the game on the headless clock. A screenshot run takes the same frames, so it
// plays the same match; `until` stops it after the last frame at or before that time (the
// state a record shows at it), a frame is never shortened to land on it. `announce` prints
// the finishing order once autoplay's matches are over.
int runHeadless(runtime::Runtime& e, InputSource& source, const Stepper* announce,
                std::optional<double> until = std::nullopt) {
    Loop loop(e, source);
    while (!stopRequested(e)) {
        const std::optional<double> dt = loop.prepare();
        if (!dt) {
            if (announce) announceEnd(loop, *announce);
            return 0;
        }
        if (until && e.time() + *dt > *until) return 0;
        loop.run();
        loop.coast(until);
    }
    return e.fatalError().empty() ? stoppedExitCode(0) : 2;
}

#ifdef LUDO_HAVE_SDL
// One frame of the game in a window: events, the loop's frame, the drawing. When nothing
// animates and nothing is due, a blocking loop sleeps in the event wait instead of
// redrawing; in a browser the page's animation frames pace it instead.
struct WindowLoop {
    runtime::Runtime& e;
    sdl::Window& window;
    Loop& loop;
    const Stepper* stepper = nullptr; // for the finishing order, when it feeds the loop
    sdl::SdlMixer* mixer = nullptr;
    bool blocking = true;
    int exitCode = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    // The game time the real clock has reached, for a source with a clock of its own.
    double clock = 0;

    // False once the game is over.
    bool frame() {
        if (stopRequested(e)) return false;
        const bool busy = loop.source().busy() || e.inputPending() || !blocking;
        window.pollEvents(e, busy ? 0.0 : sdl::Window::idleWait(e));
        const auto now = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (loop.source().ownClock()) {
            if (!pacedFrame(dt)) return false;
        } else {
            if (!loop.prepare(dt)) return false;
            loop.run();
            if (window.needsRedraw(e)) window.draw(e);
        }
        if (mixer) mixer->update(std::chrono::duration<double>(now.time_since_epoch()).count());
        if (blocking && (e.animating() || e.effectsRunning() || loop.source().ownClock())) {
            // Keep to the target frame rate when vertical sync does not.
            const int fps = e.display().targetFrameRate > 0 ? e.display().targetFrameRate : 30;
            std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps));
        }
        return !e.quitRequested();
    }

    // A source with its own clock (autoplay) plays the headless match in a window: the same
    // frames, each run once the real clock has reached its end, so the same seed gives the
    // same record; in between, the drawing-only effects (the tumble, the hops) are drawn
    // where the real clock has them.
    bool pacedFrame(double realDt) {
        const std::optional<double> next = loop.prepare();
        if (!next) {
            if (stepper) announceEnd(loop, *stepper);
            return false;
        }
        // A stalled machine (a dragged window, a debugger) slows the match instead of rushing it.
        clock = std::max(clock + std::min(realDt, 0.25), e.time());
        if (clock >= e.time() + *next) loop.run();
        if (window.needsRedraw(e)) window.draw(e, clock);
        return true;
    }
};

#ifdef __EMSCRIPTEN__
// After a frame in the browser: how long the page may sleep before the next one (negative:
// until woken) and whether the sound output may rest meanwhile; nothing while something
// moves, waits to be drawn or is due within a frame.
struct BrowserSleep {
    double seconds;
    bool quiet;
};
std::optional<BrowserSleep> browserSleep(const WindowLoop& l, const sdl::SdlMixer* mixer) {
    if (l.loop.source().busy() || l.e.inputPending() || l.e.animating() || l.e.effectsRunning() ||
        l.window.needsRedraw(l.e))
        return std::nullopt;
    const std::optional<double> due = l.e.nextDue();
    double wait = due ? *due - l.e.time() : -1.0;
    if (due && wait < 0.02) return std::nullopt;
    const bool quiet = !mixer || mixer->playing() == 0;
    // While a sound plays, look again soon: once it has ended the output can rest.
    if (!quiet) wait = wait < 0 ? 0.25 : std::min(wait, 0.25);
    return BrowserSleep{wait, quiet};
}
#endif

// The desktop game: real time, real input. When nothing animates and nothing is due the
// loop sleeps in the event wait instead of redrawing.
int runWindow(runtime::Runtime& e, const Options& o, uint64_t seed,
              const std::function<void()>& startRecording) {
    const bool shot = !o.screenshot.empty();
    sdl::WindowOptions wo;
    // Screenshots render offscreen in software: no display needed.
    wo.offscreen = shot || o.headless;
    wo.width = o.windowWidth;
    wo.height = o.windowHeight;
    wo.fullscreen = o.fullscreen;
    wo.highContrast = o.highContrast;
    wo.visible = !shot;
    auto [backend, window] = openGameWindow(wo, e);
    if (!window) return 2;
    std::unique_ptr<sdl::SdlMixer> mixer;
    if (!shot) {
        mixer = backend->openMixer(e.log());
        if (mixer) e.setMixer(mixer.get());
    }
    startRecording();
    if (!e.loadSceneNow("Main Menu")) return 2;

    Stepper stepper = makeStepper(o, seed);
    if (shot) {
        // The headless match up to the moment asked for, then one frame to a PNG.
        runHeadless(e, stepper, nullptr, o.at);
        if (stopSignal() != 0) return stoppedExitCode(0);
        for (const std::string& path : o.presses) {
            engine::GameObject* obj = e.scene() ? e.scene()->find(path) : nullptr;
            if (!obj || obj->getAll<ui::Button>().empty()) {
                std::fprintf(stderr, "ludo: --press: no button at '%s' in the scene \"%s\"\n",
                             path.c_str(), e.scene() ? e.scene()->name().c_str() : "");
                return 2;
            }
            e.pressObject(path);
        }
        if (!o.presses.empty()) e.frame(0);
        window->pollEvents(e, 0);
        // Drawn at the moment asked for: a tumble or a hop is where it is then.
        if (!window->savePng(e, o.screenshot, o.at, [] { return stopSignal() != 0; }))
            return stoppedExitCode(2);
        return e.fatalError().empty() ? 0 : 2;
    }

    Loop frames(e, stepper);
    WindowLoop loop{e, *window, frames, &stepper, mixer.get()};
#ifdef __EMSCRIPTEN__
    // The browser calls one frame per animation frame; nothing may block inside it. After a
    // frame with nothing left to do the page stops asking for frames (web/idle.js) until
    // input, the next routine or advert, or the tab showing again wakes it; with no sound
    // playing, the sound output rests too.
    loop.blocking = false;
    offerShareInBrowser(e, seed, e.ads().serving());
    static WindowLoop* current = nullptr;
    static const sdl::SdlMixer* sound = nullptr;
    current = &loop;
    sound = mixer.get();
    emscripten_set_main_loop(
        [] {
            if (!current->frame()) {
                emscripten_cancel_main_loop();
                // The page offers to start again.
                EM_ASM({
                    if (Module.onGameExit) Module.onGameExit();
                });
            } else if (auto sleep = browserSleep(*current, sound)) {
                EM_ASM({ Module.ludoSleep($0, $1); }, sleep->seconds, sleep->quiet);
            }
        },
        0, 1);
#else
    while (loop.frame()) {
    }
#endif
    if (stopSignal() != 0) return stoppedExitCode(0);
    return e.fatalError().empty() ? loop.exitCode : 2;
}
#endif

int runMonkeyCommand(const Options& o, const char* argv0) {
    const uint64_t first = o.seed.value_or(1);
    const MonkeyReport r = runMonkey(findAssetDir(o.assets, argv0), first, o.monkey, 3000,
                                     [] { return stopSignal() != 0; });
    if (!r.brokenAssets.empty()) {
        std::fprintf(stderr, "ludo: --monkey: %s\n", r.brokenAssets.c_str());
        return 2;
    }
    std::printf("monkey: %d sessions from seed %llu, %lld frames, %lld record lines, %d scene "
                "loads, %d matches completed\n",
                r.sessions, static_cast<unsigned long long>(first), r.frames, r.operations,
                r.scenesLoaded, r.matchesCompleted);
    if (r.problem.empty()) return stoppedExitCode(0);
    const std::string file = "monkey-failure-" + std::to_string(r.failedSeed) + ".jsonl";
    RecordFile out(file);
    if (!out.open() || !out.write(r.failedRecord.substr(0, r.failedRecord.size() - 1)) ||
        !out.finish())
        std::fprintf(stderr, "ludo: monkey: %s\n", out.error().c_str());
    std::fprintf(stderr, "monkey: session %llu broke a rule: %s (record: %s)\n",
                 static_cast<unsigned long long>(r.failedSeed), r.problem.c_str(), file.c_str());
    return 1;
}

ConsoleLog::Mode consoleMode(const Options& o) {
    return o.quiet     ? ConsoleLog::Mode::Quiet
           : o.verbose ? ConsoleLog::Mode::Verbose
                       : ConsoleLog::Mode::Normal;
}

// The run itself, once the engine and the record are set up.
int runMode(runtime::Runtime& e, const Options& o, uint64_t seed, const ShareCode* code,
            const std::function<void()>& startRecording, std::string& statsReport) {
    if (!o.headless || !o.screenshot.empty()) {
#ifdef LUDO_HAVE_SDL
        return runWindow(e, o, seed, startRecording);
#else
        std::fprintf(stderr, "ludo: this build has no window; run with --headless\n");
        return 2;
#endif
    }
    startRecording();
    std::optional<MatchStats> stats;
    if (kFileTools && o.stats) stats.emplace(e);
    if (!e.loadSceneNow("Main Menu")) return 2;
    if (code) {
        DecisionSource decisions(e, *code, o.maxSeconds);
        const int exit = runHeadless(e, decisions, nullptr);
        if (decisions.stalled().empty()) return exit;
        std::fprintf(stderr, "ludo: --match: the code does not fit this game: %s\n",
                     decisions.stalled().c_str());
        return 2;
    }
    Stepper stepper = makeStepper(o, seed);
    const int exit = runHeadless(e, stepper, &stepper);
    if (stats) statsReport = stats->report();
    return exit;
}

WatchSetup watchSetup(const Options& o, const char* argv0) {
    WatchSetup setup;
    setup.assetDir = findAssetDir(o.assets, argv0);
    setup.log = consoleMode(o);
    setup.fullscreen = o.fullscreen;
    setup.announce = o.announce;
    setup.highContrast = o.highContrast;
    return setup;
}

// `ludo --share FILE`: the record's match as a code and as a link for the browser build.
int printShareCode(const std::string& path) {
    std::string why;
    std::optional<ParsedRecord> parsed = readRecordFile(path, &why);
    if (!parsed) {
        std::fprintf(stderr, "ludo: --share: '%s' %s\n", path.c_str(), why.c_str());
        return 2;
    }
    const std::string code = encodeShareCode(shareCodeOf(*parsed));
    std::printf("%s\nindex.html#match=%s\n", code.c_str(), code.c_str());
    return 0;
}

} // namespace

int run(const Options& o, const char* argv0, bool processEnds) {
    catchStopSignals();
    if (kFileTools && !o.replay.empty() && o.watch)
        return watchRecord(o.replay, watchSetup(o, argv0));
    if (kFileTools && !o.replay.empty())
        return replayRecord(o.replay, findAssetDir(o.assets, argv0), consoleMode(o), o.announce);
    if (kFileTools && o.monkey > 0) return runMonkeyCommand(o, argv0);
    if (kFileTools && !o.share.empty()) return printShareCode(o.share);
    std::optional<ShareCode> code;
    if (!o.match.empty()) {
        std::string why;
        code = decodeShareCode(o.match, &why);
        if (!code) {
            std::fprintf(stderr, "ludo: --match: the code %s\n", why.c_str());
#ifndef __EMSCRIPTEN__
            return 2;
#endif
            // The page says so over the menu (web/shell.html), and the game starts as usual.
        } else if (!o.headless) {
            return watchCode(*code, watchSetup(o, argv0));
        }
    }
    const uint64_t seed = code ? code->seed : chooseSeed(o);
    const bool ads = code ? code->ads : o.ads;
    runtime::RuntimeConfig config;
    config.assetDir = findAssetDir(o.assets, argv0);
    config.seed = seed;
    config.screenWidth = o.windowWidth;
    config.screenHeight = o.windowHeight;
    config.keepParsedScenes = o.headless && o.screenshot.empty(); // a window loads few scenes
    config.drawn = !config.keepParsedScenes;
    auto engine = std::make_unique<runtime::Runtime>(config);
    runtime::Runtime& e = *engine;
    // Freeing every object of the scene one by one is work the exit does at once.
    struct LeftToExit {
        std::unique_ptr<runtime::Runtime>& engine;
        bool processEnds;
        ~LeftToExit() {
            if (processEnds) engineLeftToExit = engine.release();
        }
    } leftToExit{engine, processEnds};
    ConsoleLog console(e.log(), consoleMode(o));
    registerGameScripts(e);
    e.ads().setServing(ads);
    const std::unique_ptr<Announcer> announcer = startAnnouncer(e, o.announce);

    RecordFile recordFile(o.record);
    std::unique_ptr<MatchRecorder> recorder;
    if (!o.record.empty() && !recordFile.open()) {
        std::fprintf(stderr, "ludo: %s\n", recordFile.error().c_str());
        return 2;
    }
    // Recording starts once the screen size is known (a window may be high-DPI), right
    // before the first scene loads. A failed write ends the run.
    const std::function<void()> startRecording = [&] {
        if (!kFileTools || o.record.empty()) return;
        RecordHeader header{seed, LUDO_VERSION, ads, e.screenWidth(), e.screenHeight()};
        recorder = std::make_unique<MatchRecorder>(e, header, [&](const std::string& line) {
            if (!recordFile.write(line)) e.quit();
        });
    };
    std::string stats;
    const int exit = runMode(e, o, seed, code ? &*code : nullptr, startRecording, stats);
    recorder.reset(); // its last frame times
    // A run that could not start, or that a signal cut short, leaves an existing record as
    // it was.
    if (!o.record.empty() && recordFile.error().empty() && exit != 2 &&
        !(stopSignal() && recordFile.replacing()))
        recordFile.finish();
    if (!o.record.empty() && !recordFile.error().empty()) {
        std::fprintf(stderr, "ludo: %s\n", recordFile.error().c_str());
        return 2;
    }
    // The statistics of a run that went well only (main reports a failed write of them).
    if (exit == 0 && !stats.empty()) std::fputs(stats.c_str(), stdout);
    return exit;
}

} // namespace ludo
