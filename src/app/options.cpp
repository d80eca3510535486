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
#include <variant>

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

// What a command line gave, before the checks that no parser makes.
struct Given {
    Options o;
    RawValues raw;
    std::vector<std::string> named; // the long names given
};

// One option: its name, its line of --help, and where its value goes. A count's value is a
// whole number from `min` to `max`.
struct OptionRow {
    const char* name;
    const char* help;
    std::variant<bool*, int*, std::string*, std::vector<std::string>*> to;
    const char* optionText = nullptr;
    int min = 0, max = 0;
    bool showDefault = false;
    bool onOff = false; // the value is "on" or "off"
};

// In the order --help lists them.
std::vector<OptionRow> optionRows(Options& o, RawValues& raw) {
    return {
        {"--headless", "Run without a window or sound (virtual clock)", &o.headless},
        {"--players",
         "Press the menu's choice for N players (2, 3 or 4; default: wait on the menu)", &o.players,
         nullptr, 2, 4},
        {"--seed", "Seed for the dice and autoplay (default: from the system)", &raw.seed},
        {"--autoplay", "Roll, pick a highlighted piece and close adverts automatically",
         &o.autoplay},
        {"--games", "With --autoplay: matches to play, answering play again", &o.games, nullptr, 1,
         1000000, true},
        {"--stats",
         "With --headless --autoplay: after the matches print how often each face came up, the "
         "chi-square test of a fair die, each seat's share of wins and the mean match length in "
         "rolls",
         &o.stats},
        {"--record", "Write the match record (JSON lines) to FILE", &o.record, "FILE"},
        {"--screenshot", "Render the moment given by --at to a PNG and exit", &o.screenshot},
        {"--press", "With --screenshot: press the button on the object at PATH just before it",
         &o.presses, "PATH"},
        {"--at",
         "Game time in seconds for --screenshot (default 0): the headless match as its last "
         "frame at or before it left it, effects drawn at that time",
         &raw.at},
        {"--max-seconds", "Stop after this much game time (default: no limit)", &raw.maxSeconds},
        {"--window", "Window size WxH (default 540x960)", &raw.window, "WxH"},
        {"--fullscreen", "Start in full screen", &o.fullscreen},
        {"--ads", "Serve test advertisements: on or off", &raw.ads, nullptr, 0, 0, true, true},
        {"--assets", "Folder with scenes, sounds and fonts (default: found beside the binary)",
         &o.assets, "DIR"},
        {"--quiet", "Do not copy the engine log to stderr (errors still show)", &o.quiet},
        {"--verbose", "Copy every log line to stderr, per-move ones too", &o.verbose},
        {"--monkey",
         "Soak test: N sessions of seeded random input (from --seed), checking the rules",
         &o.monkey, "N", 1, 100000000},
        {"--announce", "Say what happens on stdout, one sentence a line", &o.announce},
        {"--high-contrast", "Draw the board in high contrast", &o.highContrast},
        {"--replay", "Play a match record's inputs back and check every line matches", &o.replay,
         "FILE"},
        {"--watch",
         "With --replay: watch it in the window at its pace (Space pauses, Right jumps to the "
         "next change of the board, 1 2 4 8 set the speed, Escape quits)",
         &o.watch},
        {"--share", "Print the match of a record as a share code and link", &o.share, "FILE"},
        {"--match", "Watch the match of a share code (with --headless: play it, for --record)",
         &o.match, "CODE"},
    };
}

void declareOptions(CLI::App& app, std::vector<OptionRow>& options) {
    app.set_version_flag("--version", std::string("ludo ") + LUDO_VERSION);
    for (OptionRow& s : options) {
        if (bool** flag = std::get_if<bool*>(&s.to)) {
            app.add_flag(s.name, **flag, s.help);
            continue;
        }
        CLI::Option* opt = nullptr;
        if (int** count = std::get_if<int*>(&s.to))
            opt = app.add_option(s.name, **count, s.help);
        else if (std::string** text = std::get_if<std::string*>(&s.to))
            opt = app.add_option(s.name, **text, s.help);
        else
            opt = app.add_option(s.name, *std::get<std::vector<std::string>*>(s.to), s.help);
        if (s.optionText) opt->option_text(s.optionText);
        if (s.max > 0) opt->check(CLI::Range(s.min, s.max));
        if (s.onOff) opt->check(CLI::IsMember({"on", "off"}));
        if (s.showDefault) opt->capture_default_str();
    }
}

// "1" to "999999999": the spellings of a whole number that every parser reads alike.
std::optional<int> plainCount(std::string_view v) {
    if (v.empty() || v.size() > 9 || v[0] == '0') return std::nullopt;
    int n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The command lines that scripts and the bench type: long names, each given once, each value
// in the next word and well formed. Building CLI11's parser would cost a process 0.6 M
// instructions, so these are read here; every other line (help, a list, a value to refuse or
// one CLI11 reads its own way) is left to CLI11, which says what is wrong.
bool readPlain(int argc, char** argv, std::vector<OptionRow>& options, Given& g) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        OptionRow* s = nullptr;
        for (OptionRow& each : options)
            if (arg == each.name) s = &each;
        if (!s || std::find(g.named.begin(), g.named.end(), arg) != g.named.end()) return false;
        g.named.emplace_back(arg);
        if (bool** flag = std::get_if<bool*>(&s->to)) {
            **flag = true;
            continue;
        }
        if (i + 1 == argc) return false;
        const std::string_view v = argv[++i];
        if (v.empty() || v[0] == '-') return false;
        if (int** count = std::get_if<int*>(&s->to)) {
            const std::optional<int> n = plainCount(v);
            if (!n || *n < s->min || *n > s->max) return false;
            **count = *n;
        } else if (std::string** text = std::get_if<std::string*>(&s->to)) {
            if (s->onOff && v != "on" && v != "off") return false;
            **text = v;
        } else {
            return false;
        }
    }
    return true;
}

// The values taken as text, read and checked: empty when every one is well, else the line
// saying which is not.
std::string readValues(Given& g) {
    Options& o = g.o;
    const RawValues& raw = g.raw;
    auto given = [&](const char* name) {
        return std::find(g.named.begin(), g.named.end(), name) != g.named.end();
    };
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
std::string clashes(const Given& g) {
    const Options& o = g.o;
    auto given = [&](const char* name) {
        return std::find(g.named.begin(), g.named.end(), name) != g.named.end();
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

// The line a bad command line ends on.
std::nullopt_t refuse(const std::string& problem, int& exitCode) {
    std::fprintf(stderr, "ludo: %s (see --help)\n", problem.c_str());
    exitCode = 2;
    return std::nullopt;
}

// The line read by CLI11, with the checks of what it takes as text that only it can make.
bool readByCli11(int argc, char** argv, Given& g, int& exitCode) {
    std::vector<OptionRow> options = optionRows(g.o, g.raw);
    CLI::App app{"Ludo: a race game for two, three or four people on one device.", "ludo"};
    declareOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        exitCode = 0;
        return false;
    } catch (const CLI::CallForVersion&) {
        std::printf("ludo %s\n", LUDO_VERSION);
        exitCode = 0;
        return false;
    } catch (const CLI::ParseError& e) {
        refuse(e.what(), exitCode);
        return false;
    }
    // The long names given, found once: asking the parser for each name looks through every
    // option it knows.
    for (const CLI::Option* opt : app.get_options())
        if (opt->count() > 0)
            for (const std::string& n : opt->get_lnames())
                g.named.push_back("--" + n);
    for (const char* name :
         {"--seed", "--record", "--screenshot", "--press", "--at", "--max-seconds", "--window",
          "--assets", "--replay", "--share", "--match"})
        if (app.count(name) > 0 && app.get_option(name)->as<std::string>().empty()) {
            refuse(std::string(name) + ": expected a value, got an empty one", exitCode);
            return false;
        }
    return true;
}

std::optional<Options> parse(int argc, char** argv, int& exitCode, bool plainFirst) {
    Given g;
    bool read = false;
    if (plainFirst) {
        if (argc == 2 && std::string_view(argv[1]) == "--version") {
            std::printf("ludo %s\n", LUDO_VERSION);
            exitCode = 0;
            return std::nullopt;
        }
        std::vector<OptionRow> options = optionRows(g.o, g.raw);
        read = readPlain(argc, argv, options, g);
        if (!read) g = Given{};
    }
    if (!read && !readByCli11(argc, argv, g, exitCode)) return std::nullopt;
    // Everything a parser cannot check alone: values it would accept silently, and options
    // that make no sense together.
    std::string problem = readValues(g);
    if (problem.empty()) problem = clashes(g);
    if (!problem.empty()) return refuse(problem, exitCode);
    g.o.ads = g.raw.ads == "on";
    return g.o;
}

} // namespace

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    return parse(argc, argv, exitCode, true);
}

std::optional<Options> parseOptionsByCli11(int argc, char** argv, int& exitCode) {
    return parse(argc, argv, exitCode, false);
}

bool plainCommandLine(int argc, char** argv) {
    Given g;
    std::vector<OptionRow> options = optionRows(g.o, g.raw);
    return readPlain(argc, argv, options, g);
}

} // namespace ludo
