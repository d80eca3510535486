#include "options.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

namespace ludo {

namespace {

// A 4K display turned either way fits; a frame this size already takes a second to save,
// and one of 16384 a side took 3 GB.
constexpr int kMaxWindowSide = 4096;
// Game time beyond this is a typing mistake, and a run that long cannot be watched.
constexpr double kMaxSeconds = 1e7;
const std::string kMaxSecondsText = "10000000";

// A value quoted in a message is cut short so that the message stays one readable line.
std::string clip(const std::string& v) {
    return v.size() <= 40 ? v : v.substr(0, 40) + "...";
}

std::optional<uint64_t> parseSeed(const std::string& s) {
    uint64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<double> parseSeconds(const std::string& s, bool zeroAllowed) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v))
        return std::nullopt;
    if (v < 0 || (v == 0 && !zeroAllowed) || v > kMaxSeconds) return std::nullopt;
    return v;
}

// "WxH": each side two to five digits, and no sign, space or other character.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& s) {
    auto side = [](std::string_view d) -> std::optional<int> {
        if (d.size() < 2 || d.size() > 5) return std::nullopt;
        int v = 0;
        for (const char c : d) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    const size_t x = s.find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<int> w = side(std::string_view(s).substr(0, x));
    const std::optional<int> h = side(std::string_view(s).substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

// Two spellings of one file ("shot.png", "./shot.png") are the same file.
bool samePath(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ea), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, eb), eb);
    return a == b || (!ea && !eb && ca.lexically_normal() == cb.lexically_normal());
}

// Names typed on the command line go into the record, which is UTF-8 JSON: the record
// writer's own check says whether it could write them.
bool validUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

} // namespace

namespace {

// The options whose text is read here rather than by CLI11.
struct RawValues {
    std::string seed, at, maxSeconds, window, ads = "on";
};

void declareOptions(CLI::App& app, Options& o, RawValues& raw) {
    app.set_version_flag("--version", std::string("ludo ") + LUDO_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window or sound (virtual clock)");
    app.add_option("--players", o.players,
                   "Press the menu's choice for N players (2, 3 or 4; default: wait on the menu)")
        ->check(CLI::Range(2, 4));
    app.add_option("--seed", raw.seed, "Seed for the dice and autoplay (default: from the system)");
    app.add_flag("--autoplay", o.autoplay,
                 "Roll, pick a highlighted piece and close adverts automatically");
    app.add_option("--games", o.games, "With --autoplay: matches to play, answering play again")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_flag("--stats", o.stats,
                 "With --headless --autoplay: after the matches print how often each face came "
                 "up, the chi-square test of a fair die, each seat's share of wins and the mean "
                 "match length in rolls");
    app.add_option("--record", o.record, "Write the match record (JSON lines) to FILE")
        ->option_text("FILE");
    app.add_option("--screenshot", o.screenshot,
                   "Render the moment given by --at to a PNG and exit");
    app.add_option("--press", o.presses,
                   "With --screenshot: press the button on the object at PATH just before it")
        ->option_text("PATH");
    app.add_option("--at", raw.at,
                   "Game time in seconds for --screenshot (default 0): the headless match as "
                   "its last frame at or before it left it, effects drawn at that time");
    app.add_option("--max-seconds", raw.maxSeconds,
                   "Stop after this much game time (default: no limit)");
    app.add_option("--window", raw.window, "Window size WxH (default 540x960)")->option_text("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_option("--ads", raw.ads, "Serve test advertisements: on or off")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    app.add_option("--assets", o.assets,
                   "Folder with scenes, sounds and fonts (default: found beside the binary)")
        ->option_text("DIR");
    app.add_flag("--quiet", o.quiet, "Do not copy the engine log to stderr (errors still show)");
    app.add_flag("--verbose", o.verbose, "Copy every log line to stderr, per-move ones too");
    app.add_option("--monkey", o.monkey,
                   "Soak test: N sessions of seeded random input (from --seed), checking the rules")
        ->option_text("N")
        ->check(CLI::Range(1, 100000000));
    app.add_flag("--announce", o.announce, "Say what happens on stdout, one sentence a line");
    app.add_flag("--high-contrast", o.highContrast, "Draw the board in high contrast");
    app.add_option("--replay", o.replay,
                   "Play a match record's inputs back and check every line matches")
        ->option_text("FILE");
    app.add_flag("--watch", o.watch,
                 "With --replay: watch it in the window at its pace (Space pauses, Right jumps "
                 "to the next change of the board, 1 2 4 8 set the speed, Escape quits)");
    app.add_option("--share", o.share, "Print the match of a record as a share code and link")
        ->option_text("FILE");
    app.add_option("--match", o.match,
                   "Watch the match of a share code (with --headless: play it, for --record)")
        ->option_text("CODE");
}

// The values CLI11 takes as text, read and checked: empty when every one is well, else the
// line saying which is not.
std::string readValues(const CLI::App& app, Options& o, const RawValues& raw) {
    auto given = [&](const char* name) { return app.count(name) > 0; };
    for (const char* name :
         {"--seed", "--record", "--screenshot", "--press", "--at", "--max-seconds", "--window",
          "--assets", "--replay", "--share", "--match"})
        if (given(name) && app.get_option(name)->as<std::string>().empty())
            return std::string(name) + ": expected a value, got an empty one";
    for (const std::string& p : o.presses)
        if (p.empty() || !validUtf8(p))
            return "--press: expected an object path in UTF-8, got " +
                   (p.empty() ? std::string("an empty one") : "other bytes");
    if (given("--seed")) {
        o.seed = parseSeed(raw.seed);
        if (!o.seed)
            return "--seed: expected a whole number from 0 to 18446744073709551615, got '" +
                   clip(raw.seed) + "'";
    }
    if (given("--at")) {
        auto v = parseSeconds(raw.at, true);
        if (!v)
            return "--at: expected seconds from 0 to " + kMaxSecondsText + ", got '" +
                   clip(raw.at) + "'";
        o.at = *v;
    }
    if (given("--max-seconds")) {
        o.maxSeconds = parseSeconds(raw.maxSeconds, false);
        if (!o.maxSeconds)
            return "--max-seconds: expected seconds above 0 and up to " + kMaxSecondsText +
                   ", got '" + clip(raw.maxSeconds) + "'";
    }
    if (given("--window")) {
        const std::optional<std::pair<int, int>> size = parseWindowSize(raw.window);
        if (!size || size->first < 100 || size->second < 100 || size->first > kMaxWindowSide ||
            size->second > kMaxWindowSide)
            return "--window: expected WxH between 100x100 and " + std::to_string(kMaxWindowSide) +
                   "x" + std::to_string(kMaxWindowSide) + ", got '" + clip(raw.window) + "'";
        o.windowWidth = size->first;
        o.windowHeight = size->second;
    }
    return {};
}

// Options that make no sense together: empty when none clash, else the line saying which.
std::string clashes(const CLI::App& app, const Options& o) {
    // The long names given, found once: asking the parser for each name looks through every
    // option it knows.
    std::vector<std::string> named;
    for (const CLI::Option* opt : app.get_options())
        if (opt->count() > 0)
            for (const std::string& n : opt->get_lnames())
                named.push_back("--" + n);
    auto given = [&](const char* name) {
        return std::find(named.begin(), named.end(), name) != named.end();
    };
    if (given("--replay"))
        for (const char* other : {"--monkey", "--record", "--screenshot", "--autoplay", "--players",
                                  "--seed", "--max-seconds", "--window", "--ads"})
            if (given(other))
                return std::string("--replay plays a record back alone; it cannot take ") + other;
    if (given("--monkey"))
        for (const char* other : {"--record", "--screenshot", "--autoplay", "--players",
                                  "--announce", "--max-seconds", "--window", "--ads"})
            if (given(other))
                return std::string("--monkey plays its own sessions; it cannot take ") + other;
    if (given("--games") && !o.autoplay) return "--games needs --autoplay";
    if (o.watch && o.replay.empty()) return "--watch needs --replay";
    for (const char* one : {"--share", "--match"})
        for (const char* other : {"--replay", "--monkey", "--autoplay", "--players", "--seed",
                                  "--screenshot", "--ads", "--share"})
            if (given(one) && given(other) && std::string(one) != other)
                return std::string(one) + " cannot take " + other;
    if (given("--match") && given("--record") && !o.headless)
        return "--match plays the code in a window; --record needs --headless too";
    if (given("--share") && (given("--record") || given("--headless")))
        return "--share prints a code alone; it cannot take --record or --headless";
    if (o.watch && o.headless) return "--watch shows the match in a window; not with --headless";
    if (o.stats && (!o.autoplay || !o.headless || !o.screenshot.empty()))
        return "--stats needs --headless and --autoplay, without --screenshot";
    // Without a window nobody can pick the number of players on the menu.
    if (o.autoplay && o.players == 0 && (o.headless || !o.screenshot.empty()))
        return "--autoplay needs --players without a window";
    if (given("--press") && o.screenshot.empty()) return "--press needs --screenshot";
    if (given("--at") && o.screenshot.empty()) return "--at needs --screenshot";
    if (o.quiet && o.verbose) return "--quiet and --verbose cannot be used together";
    if (!o.record.empty() && !o.screenshot.empty() && samePath(o.record, o.screenshot))
        return "--record and --screenshot name the same file '" + clip(o.record) + "'";
    return {};
}

} // namespace

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    RawValues raw;
    CLI::App app{"Ludo: a race game for two, three or four people on one device.", "ludo"};
    declareOptions(app, o, raw);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::CallForVersion&) {
        std::printf("ludo %s\n", LUDO_VERSION);
        exitCode = 0;
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ludo: %s (see --help)\n", e.what());
        exitCode = 2;
        return std::nullopt;
    }
    // Everything CLI11 cannot check alone: values it would accept silently, and options
    // that make no sense together.
    std::string problem = readValues(app, o, raw);
    if (problem.empty()) problem = clashes(app, o);
    if (!problem.empty()) {
        std::fprintf(stderr, "ludo: %s (see --help)\n", problem.c_str());
        exitCode = 2;
        return std::nullopt;
    }
    o.ads = raw.ads == "on";
    return o;
}

} // namespace ludo
