#include "run.h"

#include "assets_dir.h"
#include "autoplay.h"
#include "console_log.h"
#include "game_scripts.h"
#include "match_record.h"
#include "monkey.h"
#include "platform/ads/ads.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "record_file.h"
#include "stepper.h"
#include "stop_signal.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

Stepper makeStepper(runtime::Runtime& e, const Options& o, uint64_t seed) {
    StepperSetup setup;
    setup.players = o.players;
    if (o.autoplay) setup.autoplay = std::make_unique<Autoplay>(seed, o.games);
    setup.maxSeconds = o.maxSeconds;
    return Stepper(e, std::move(setup));
}

// Drives the game on the headless clock. A screenshot run takes the same frames, so it
// plays the same match; `until` stops it after the last frame at or before that time (the
// state a record shows at it), a frame is never shortened to land on it.
int runHeadless(runtime::Runtime& e, Stepper& stepper, bool announce,
                std::optional<double> until = std::nullopt) {
    while (!stopRequested(e)) {
        const Stepper::Next next = stepper.beforeFrame();
        if (next == Stepper::Next::MatchesOver && announce)
            std::printf("%s\n", finishLine(*stepper.autoplay()).c_str());
        if (next != Stepper::Next::Frame) return 0;
        std::optional<double> dt = stepper.headlessDelta();
        if (!dt || (until && e.time() + *dt > *until)) return 0;
        e.frame(*dt);
    }
    return e.fatalError().empty() ? stoppedExitCode(0) : 2;
}

#ifdef LUDO_HAVE_SDL
// One frame of the game in a window: events, autoplay, the engine's frame, the drawing.
// When nothing animates and nothing is due, a blocking loop sleeps in the event wait
// instead of redrawing; in a browser the page's animation frames pace it instead.
struct WindowLoop {
    runtime::Runtime& e;
    sdl::Window& window;
    Stepper& stepper;
    sdl::SdlMixer* mixer = nullptr;
    bool blocking = true;
    int exitCode = 0;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    // With autoplay: the next headless frame's length once chosen (negative before), waiting
    // for the real clock, and the game time the real clock has reached.
    double autoDelta = -1;
    double clock = 0;

    // False once the game is over.
    bool frame() {
        if (stopRequested(e)) return false;
        const bool busy =
            stepper.autoplay() || !stepper.choicePressed() || e.inputPending() || !blocking;
        window.pollEvents(e, busy ? 0.0 : sdl::Window::idleWait(e));
        const auto now = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (stepper.autoplay()) {
            if (!autoFrame(dt)) return false;
        } else {
            if (stepper.beforeFrame() != Stepper::Next::Frame) return false;
            e.frame(dt);
            if (window.needsRedraw(e)) window.draw(e);
        }
        if (mixer) mixer->update(std::chrono::duration<double>(now.time_since_epoch()).count());
        if (blocking && (e.animating() || e.effectsRunning() || stepper.autoplay())) {
            // Keep to the target frame rate when vertical sync does not.
            const int fps = e.display().targetFrameRate > 0 ? e.display().targetFrameRate : 30;
            std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps));
        }
        return !e.quitRequested();
    }

    // Autoplay in a window plays the headless match: the same frames, each run once the real
    // clock has reached its end, so the same seed gives the same record; in between, the
    // drawing-only effects (the tumble, the hops) are drawn where the real clock has them.
    bool autoFrame(double realDt) {
        if (autoDelta < 0) {
            const Stepper::Next next = stepper.beforeFrame();
            if (next == Stepper::Next::MatchesOver)
                std::printf("%s\n", finishLine(*stepper.autoplay()).c_str());
            if (next != Stepper::Next::Frame) return false;
            const std::optional<double> dt = stepper.headlessDelta();
            if (!dt) return false;
            autoDelta = *dt;
        }
        // A stalled machine (a dragged window, a debugger) slows the match instead of rushing it.
        clock = std::max(clock + std::min(realDt, 0.25), e.time());
        if (clock >= e.time() + autoDelta) {
            e.frame(autoDelta);
            autoDelta = -1;
        }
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
    if (l.stepper.autoplay() || !l.stepper.choicePressed() || l.e.inputPending() ||
        l.e.animating() || l.e.effectsRunning() || l.window.needsRedraw(l.e))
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
    wo.visible = !shot;
    std::string error;
    const sdl::Backend* backend = windowBackend(&error);
    std::unique_ptr<sdl::Window> window = backend ? backend->openWindow(wo, e, &error) : nullptr;
    if (!window) {
        std::fprintf(stderr, "ludo: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<sdl::SdlMixer> mixer;
    if (!shot) {
        mixer = backend->openMixer(e.log());
        if (mixer) e.setMixer(mixer.get());
    }
    startRecording();
    if (!e.loadSceneNow("Main Menu")) return 2;

    Stepper stepper = makeStepper(e, o, seed);
    if (shot) {
        // The headless match up to the moment asked for, then one frame to a PNG.
        runHeadless(e, stepper, false, o.at);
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

    WindowLoop loop{e, *window, stepper, mixer.get()};
#ifdef __EMSCRIPTEN__
    // The browser calls one frame per animation frame; nothing may block inside it. After a
    // frame with nothing left to do the page stops asking for frames (web/idle.js) until
    // input, the next routine or advert, or the tab showing again wakes it; with no sound
    // playing, the sound output rests too.
    loop.blocking = false;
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
int runMode(runtime::Runtime& e, const Options& o, uint64_t seed,
            const std::function<void()>& startRecording) {
    if (!o.headless || !o.screenshot.empty()) {
#ifdef LUDO_HAVE_SDL
        return runWindow(e, o, seed, startRecording);
#else
        std::fprintf(stderr, "ludo: this build has no window; run with --headless\n");
        return 2;
#endif
    }
    startRecording();
    if (!e.loadSceneNow("Main Menu")) return 2;
    Stepper stepper = makeStepper(e, o, seed);
    return runHeadless(e, stepper, true);
}

} // namespace

int run(const Options& o, const char* argv0) {
    catchStopSignals();
    if (!o.replay.empty())
        return replayRecord(o.replay, findAssetDir(o.assets, argv0), consoleMode(o));
    if (o.monkey > 0) return runMonkeyCommand(o, argv0);
    const uint64_t seed = chooseSeed(o);
    runtime::RuntimeConfig config;
    config.assetDir = findAssetDir(o.assets, argv0);
    config.seed = seed;
    config.screenWidth = o.windowWidth;
    config.screenHeight = o.windowHeight;
    config.keepParsedScenes = o.headless && o.screenshot.empty(); // a window loads few scenes
    runtime::Runtime e(config);
    ConsoleLog console(e.log(), consoleMode(o));
    registerGameScripts(e);
    e.ads().setServing(o.ads);

    RecordFile recordFile(o.record);
    std::unique_ptr<MatchRecorder> recorder;
    if (!o.record.empty() && !recordFile.open()) {
        std::fprintf(stderr, "ludo: %s\n", recordFile.error().c_str());
        return 2;
    }
    // Recording starts once the screen size is known (a window may be high-DPI), right
    // before the first scene loads. A failed write ends the run.
    const std::function<void()> startRecording = [&] {
        if (o.record.empty()) return;
        RecordHeader header{seed, LUDO_VERSION, o.ads, e.screenWidth(), e.screenHeight()};
        recorder = std::make_unique<MatchRecorder>(e, header, [&](const std::string& line) {
            if (!recordFile.write(line)) e.quit();
        });
    };
    const int code = runMode(e, o, seed, startRecording);
    recorder.reset(); // its last frame times
    if (o.record.empty()) return code;
    // A run that could not start, or that a signal cut short, leaves an existing record as
    // it was.
    if (recordFile.error().empty() && code != 2 && !(stopSignal() && recordFile.replacing()))
        recordFile.finish();
    if (!recordFile.error().empty()) {
        std::fprintf(stderr, "ludo: %s\n", recordFile.error().c_str());
        return 2;
    }
    return code;
}

} // namespace ludo
