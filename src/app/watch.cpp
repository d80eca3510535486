/*
 * Plays a recorded or shared match back in a window at a pace the viewer controls. watchRecord and
 * watchCode fill in a Watched and hand it to watchMatch, which builds the engine, window, source
 * and loop, then loads the first scene. From there WatchLoop::frame runs once per window frame: it
 * moves its clock on, runs the match frames that clock has reached, and draws. The recorder's
 * lines feed the comparison with a record and flag the board changes that end a jump. Once a
 * difference or a failure is noted, the match stands still.
 */
#include "watch.h"

#include "announce_out.h"

#include "game_scripts.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/runtime/runtime.h"
#include "share_code.h"
#include "stop_signal.h"
#include "web_share.h"

#include <cstdio>

#ifdef LUDO_HAVE_SDL
#include "window_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ludo {

#ifdef LUDO_HAVE_SDL
namespace {

// Rounds to the nearest second before splitting, so 59.6 gives 1:00 and not 0:60; negative times
// show as 0:00.
std::string clock(double seconds) {
    const long s = std::lround(std::max(seconds, 0.0));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The limit counts bytes of the original text; the dots come on top, so a result can be n + 3
// long.
std::string clip(const std::string& v, size_t n) {
    return v.size() <= n ? v : v.substr(0, n) + "...";
}

// Where two record lines part, for the screen: the first field that differs, with both values.
std::string whereTheyDiffer(const std::string& recorded, const std::string& replayed) {
    // With exceptions turned off, text that is not JSON gives a discarded value. That is no
    // object, so the descent below does not start.
    const nlohmann::json a = nlohmann::json::parse(recorded, nullptr, false);
    const nlohmann::json b = nlohmann::json::parse(replayed, nullptr, false);
    std::string path;
    const nlohmann::json *x = &a, *y = &b;
    // Goes down one level per pass, following the first differing field. For {"state":{"dice":3}}
    // against {"state":{"dice":5}} the path grows to "state", then "state.dice", and the result is
    // "state.dice: recorded 3, replayed 5". Arrays are not entered but shown whole.
    while (x->is_object() && y->is_object()) {
        const nlohmann::json *nx = nullptr, *ny = nullptr;
        for (auto& [k, v] : x->items()) {
            // The contains test has to come first: indexing a const object with an absent key is
            // undefined.
            if (!y->contains(k) || (*y)[k] != v) {
                path += (path.empty() ? "" : ".") + k;
                nx = &v;
                ny = y->contains(k) ? &(*y)[k] : nullptr;
                break;
            }
        }
        if (!nx || !ny) {
            // Each recorded field has an equal in the replay here, so what differs is a field the
            // replay adds. The loop walks the recorded side alone and cannot name it, hence both
            // lines.
            if (!nx) return "recorded: " + clip(recorded, 60) + "\nreplayed: " + clip(replayed, 60);
            return path + ": missing from the replay";
        }
        x = nx;
        y = ny;
    }
    return path + ": recorded " + clip(x->dump(), 40) + ", replayed " + clip(y->dump(), 40);
}

// An operation that changes the board: a roll, a move, or the turn handed to another side.
bool changesBoard(const nlohmann::json& line, std::string& lastTurn) {
    if (!line.contains("op") || !line.contains("state")) return false;
    const std::string op = line["op"];
    const std::string turn = line["state"].value("playerTurn", "");
    // The first turn seen is no handover, since there is no earlier one to compare with. lastTurn
    // is updated even when the operation itself already counts as a change.
    const bool handOver = turn != lastTurn && !lastTurn.empty();
    lastTurn = turn;
    return op == "DiceRoll" || (op.size() > 3 && op.compare(op.size() - 3, 3, "_UI") == 0) ||
           handOver;
}

// One window frame of a watched match. The match's frames run once the real clock, sped up
// or held, reaches their end; a jump runs them at once up to the next change of the board.
struct WatchLoop {
    WatchLoop(runtime::Runtime& engine, sdl::Window& win, Loop& frames, const Watched& watched,
              const WatchSetup& how, std::optional<LineCheck>& lines, sdl::SdlMixer* sound)
        : e(engine), window(win), loop(frames), match(watched), setup(how), check(lines),
          mixer(sound) {}
    runtime::Runtime& e;
    sdl::Window& window;
    Loop& loop;
    const Watched& match;
    const WatchSetup& setup;
    std::optional<LineCheck>& check;
    sdl::SdlMixer* mixer = nullptr;
    // False in the browser, where a frame may neither wait nor sleep, and where the end of the
    // match does not close the view.
    bool blocking = true;

    double speed = 1;
    bool paused = false, jump = false, ended = false, quit = false;
    static constexpr std::chrono::seconds kHoldAtEnd{4};
    std::chrono::steady_clock::time_point endedAt;
    bool boardChanged = false;
    std::string lastTurn;
    // Runs ahead of the engine's time by less than the next match frame while playing; that frame
    // runs once this reaches its end.
    double clockAt = 0; // the game time the real clock has reached
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::string difference; // said once, kept on screen
    std::string failure;    // the source stopped short

    // Sets flags for frame() to act on, so no match frame runs from inside the input callback. The
    // speed control cycles 1, 2, 4, 8 and back to 1, while a digit sets its speed directly.
    void control(std::string_view c) {
        if (c == "space" || c == "tap")
            paused = !paused;
        else if (c == "right")
            jump = true;
        else if (c == "escape")
            quit = true;
        else if (c == "speed")
            speed = speed >= 8 ? 1 : speed * 2;
        else if (c == "1" || c == "2" || c == "4" || c == "8")
            speed = c[0] - '0';
    }

    bool stopped() const { return ended || !difference.empty(); }

    // False once the viewer has quit.
    bool frame() {
        // A signal becomes an ordinary quit request, which the next line picks up, so both leave
        // by the same path.
        if (stopSignal() != 0) e.quit();
        if (quit || e.quitRequested()) return false;
        // With nothing to advance, waiting for events replaces the sleep at the bottom. A pending
        // jump has to run at once, even while paused.
        const bool still = blocking && (paused || stopped()) && !jump;
        window.pollEvents(e, still ? 0.25 : 0.0);
        const auto now = std::chrono::steady_clock::now();
        const double realDt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Steps without regard to the real clock until the recorder flags a board change, a line
        // differs or the source ends. Setting clockAt to the engine's time afterwards lets normal
        // play go on from there without a wait or a rush.
        if (!stopped() && jump) {
            boardChanged = false;
            while (!boardChanged && linesMatch() && loop.step()) {
            }
            clockAt = e.time();
        } else if (!stopped() && !paused) {
            // A stalled machine slows the match instead of rushing it.
            clockAt = std::max(clockAt + std::min(realDt, 0.25) * speed, e.time());
            // Runs a frame when its end has been reached, not its start. With the engine at 10 s,
            // frames of 1/30 s and the clock at 10.05, one frame runs; the next would end at about
            // 10.067 and waits for a later window frame.
            for (std::optional<double> next = loop.prepare();
                 next && linesMatch() && clockAt >= e.time() + *next; next = loop.prepare())
                loop.run();
        }
        // Cleared even when nothing ran, so a jump pressed after the end does not linger and keep
        // the loop from waiting.
        jump = false;
        // True for a single frame, because setting ended makes stopped() true from then on.
        const bool endsNow = !stopped() && loop.end() != InputSource::End::None;
        if (endsNow) {
            ended = true;
            // Comes before the difference is read below, so that whatever this last check finds
            // still counts as one.
            if (check) check->finish();
            if (match.failure) failure = match.failure(loop.source());
            if (!failure.empty()) {
                // Sharing the difference field makes a failure stop the match and stay on screen
                // in the same way. It also skips the next block, so stderr gets one message.
                difference = failure;
                std::fprintf(stderr, "ludo: --match: %s\n", failure.c_str());
            }
        }
        if (check && difference.empty() && !check->difference().empty()) {
            difference = check->difference();
            std::fprintf(stderr, "ludo: replay: %s\n", difference.c_str());
        }
        if (endsNow && difference.empty()) {
            std::printf("watch: the match has ended\n");
            std::fflush(stdout);
            endedAt = now;
        }
        // The end stays a moment to be seen, then the window closes (a pause holds it; a
        // difference stays until Escape, to be read). The page keeps it, with its share offer.
        if (blocking && ended && difference.empty() && !paused && now - endedAt > kHoldAtEnd)
            return false;
        window.setWatchBar(bar());
        if (window.needsRedraw(e)) window.draw(e, std::max(clockAt, e.time()));
        if (mixer) mixer->update(std::chrono::duration<double>(now.time_since_epoch()).count());
        if (setup.probe) setup.probe({e, window, paused, stopped(), speed, difference});
        if (blocking && !still) {
            // A target rate that is not positive falls back to 30. The wake-up time counts from
            // the start of the frame, so time spent drawing comes out of the sleep: at 60 that is
            // 16666 microseconds in all.
            const int fps = e.display().targetFrameRate > 0 ? e.display().targetFrameRate : 30;
            std::this_thread::sleep_until(now + std::chrono::microseconds(1000000 / fps));
        }
        return !quit && !e.quitRequested();
    }

    bool linesMatch() const { return !check || check->difference().empty(); }

    sdl::WatchBar bar() const {
        sdl::WatchBar b;
        // A known length gives the share of time played; otherwise the source is asked, and with
        // neither the bar stays at 0.
        b.fraction = match.length > 0 ? e.time() / match.length
                     : match.progress ? match.progress(loop.source())
                                      : 0;
        b.label = clock(e.time());
        if (match.length > 0) b.label += " / " + clock(match.length);
        if (!failure.empty())
            b.status = "stopped: the code does not fit";
        else if (!difference.empty())
            b.status = "stopped at a difference";
        else if (ended && paused)
            b.status = "end of the match";
        else if (ended)
            b.status = "end of the match: closing";
        else if (paused)
            b.status = "paused";
        b.speed = std::to_string(static_cast<int>(speed)) + "x";
        if (!difference.empty()) {
            b.message = "Playback stopped: " + difference.substr(0, difference.find('\n'));
            if (check && !check->recorded().empty())
                b.message += "\n" + whereTheyDiffer(check->recorded(), check->replayed());
            b.message +=
                failure.empty() ? "\nBoth lines are on stderr. Escape quits." : "\nEscape quits.";
        }
        return b;
    }
};

} // namespace

int watchMatch(const Watched& match, const WatchSetup& setup) {
    runtime::RuntimeConfig config;
    config.assetDir = setup.assetDir;
    // The seed, the screen size and the advert setting come from the match, not from the viewer's
    // setup, since the playback has to run under the match's own conditions.
    config.seed = match.header.seed;
    config.screenWidth = match.header.width;
    config.screenHeight = match.header.height;
    runtime::Runtime e(config);
    ConsoleLog console(e.log(), setup.log);
    registerGameScripts(e);
    e.ads().setServing(match.header.ads);
    const std::unique_ptr<Announcer> announcer = startAnnouncer(e, setup.announce);

    sdl::WindowOptions wo;
    wo.width = match.header.width;
    wo.height = match.header.height;
    wo.fullscreen = setup.fullscreen;
    wo.highContrast = setup.highContrast;
    auto [backend, window] = openGameWindow(wo, e);
    if (!window) return 2;
    std::unique_ptr<sdl::SdlMixer> mixer = backend->openMixer(e.log());
    if (mixer) e.setMixer(mixer.get());

    std::optional<LineCheck> check;
    if (match.lines) check.emplace(*match.lines);
    // The lines of a record come back in its own format; a share code's are only looked at.
    RecordHeader header = match.header;
    if (!match.lines) header.format = kRecordFormat;
    // Declared before the loop, which keeps using it, so it outlives the loop.
    const std::unique_ptr<InputSource> source = match.source(e);
    Loop loop(e, *source);
    WatchLoop w(e, *window, loop, match, setup, check, mixer.get());
    {
        // Recorder and controls are in place before the first scene loads, so that operations
        // during loading are seen too.
        MatchRecorder recorder(e, header, [&](const std::string& l) {
            if (check) (*check)(l);
        });
        recorder.onLine = [&](const nlohmann::json& j) {
            if (changesBoard(j, w.lastTurn)) w.boardChanged = true;
        };
        window->watch([&](std::string_view c) { w.control(c); });
        if (!e.loadSceneNow("Main Menu")) return 2;
        // Starts the viewer's clock at the engine's time after loading.
        w.clockAt = e.time();
#ifdef __EMSCRIPTEN__
        // The browser calls one frame per animation frame; nothing may block inside it.
        w.blocking = false;
        offerShareInBrowser(e, match.header.seed, match.header.ads);
        // The main loop takes a plain function pointer, so its lambda can capture nothing and
        // reaches the loop through this static.
        static WatchLoop* current = nullptr;
        current = &w;
        // A rate of 0 follows the browser's animation frames. The final 1 keeps this call from
        // returning, so the exit code below is not reached here and the page learns of the end
        // through onGameExit.
        emscripten_set_main_loop(
            [] {
                if (current->frame()) return;
                emscripten_cancel_main_loop();
                EM_ASM({
                    if (Module.onGameExit) Module.onGameExit();
                });
            },
            0, 1);
#else
        while (w.frame()) {
        }
#endif
    }
    // The callback refers to w, which is destroyed before the window, so it is taken off first.
    window->watch(nullptr);
    if (stopSignal() != 0) return stoppedExitCode(0);
    if (!e.fatalError().empty()) return 2;
    // A failure also fills in difference, so it has to be tested first to give 2 and not 1.
    return !w.failure.empty() ? 2 : w.difference.empty() ? 0 : 1;
}

#else
int watchMatch(const Watched&, const WatchSetup&) {
    std::fprintf(stderr, "ludo: this build has no window to watch a match in\n");
    return 2;
}
#endif

int watchRecord(const std::string& path, const WatchSetup& setup) {
    std::string why;
    std::optional<ParsedRecord> parsed = readRecordFile(path, &why);
    if (!parsed) {
        std::fprintf(stderr, "ludo: --replay: '%s' %s\n", path.c_str(), why.c_str());
        return 2;
    }
    Watched match;
    match.header = parsed->header;
    // The source and the lines refer to parsed without copying it, which works because watchMatch
    // returns before parsed goes out of scope.
    match.source = [&](runtime::Runtime&) { return std::make_unique<RecordSource>(*parsed); };
    match.lines = &parsed->lines;
    for (double dt : parsed->dts)
        match.length += dt;
    return watchMatch(match, setup);
}

} // namespace ludo

namespace ludo {

// With no lines there is nothing to compare, and with the length left at 0 the bar relies on
// progress. DecisionSource keeps a reference to the code, so the caller's object must last through
// the playback.
int watchCode(const ShareCode& code, const WatchSetup& setup) {
    Watched match;
    match.header.seed = code.seed;
    match.header.ads = code.ads;
    match.source = [&](runtime::Runtime& e) { return std::make_unique<DecisionSource>(e, code); };
    match.progress = [](const InputSource& s) {
        // The cast holds because the source made above is a DecisionSource.
        return static_cast<const DecisionSource&>(s).progress();
    };
    match.failure = [](const InputSource& s) {
        const std::string& why = static_cast<const DecisionSource&>(s).stalled();
        return why.empty() ? why : "the code does not fit this game: " + why;
    };
    return watchMatch(match, setup);
}

} // namespace ludo
