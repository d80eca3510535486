#include "options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace ludo {

std::optional<Options> parseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    CLI::App app{"Ludo: a race game for two, three or four people on one device.", "ludo"};
    app.set_version_flag("--version", std::string("ludo ") + LUDO_VERSION);
    app.add_flag("--headless", o.headless, "Run without a window or sound (virtual clock)");
    app.add_option("--players", o.players,
                   "Press the menu's choice for N players (2, 3 or 4; default: wait on the menu)")
        ->check(CLI::Range(2, 4));
    app.add_option("--seed", o.seed, "Seed for the dice and autoplay (default: from the system)");
    app.add_flag("--autoplay", o.autoplay,
                 "Roll, pick a highlighted piece and close adverts automatically");
    app.add_option("--games", o.games, "With --autoplay: matches to play, answering play again")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--record", o.record, "Write the match record (JSON lines) to FILE")
        ->option_text("FILE");
    app.add_option("--screenshot", o.screenshot,
                   "Render the moment given by --at to a PNG and exit");
    app.add_option("--press", o.presses,
                   "With --screenshot: press the button on the object at PATH just before it")
        ->option_text("PATH");
    app.add_option("--at", o.at, "Game time in seconds for --screenshot")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    app.add_option("--max-seconds", o.maxSeconds,
                   "Stop after this much game time (default: no limit)")
        ->check(CLI::PositiveNumber);
    std::string window;
    app.add_option("--window", window, "Window size WxH (default 540x960)")->option_text("WxH");
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    std::string adsMode = "on";
    app.add_option("--ads", adsMode, "Serve test advertisements: on or off")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    app.add_option("--assets", o.assets,
                   "Folder with scenes, sounds and fonts (default: found beside the binary)")
        ->option_text("DIR");
    app.add_flag("--quiet", o.quiet, "Do not copy the engine log to stderr");
    app.add_option("--monkey", o.monkey,
                   "Soak test: N sessions of seeded random input (from --seed), checking the rules")
        ->option_text("N")
        ->check(CLI::Range(1, 100000000));
    app.add_option("--replay", o.replay,
                   "Play a match record's inputs back and check every line matches")
        ->option_text("FILE");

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
    if (!window.empty()) {
        std::smatch m;
        static const std::regex size("^([0-9]{2,5})x([0-9]{2,5})$");
        if (!std::regex_match(window, m, size) || std::stoi(m[1]) < 100 || std::stoi(m[2]) < 100 ||
            std::stoi(m[1]) > 16384 || std::stoi(m[2]) > 16384) {
            std::fprintf(stderr,
                         "ludo: --window: expected WxH between 100x100 and 16384x16384, got '%s'\n",
                         window.c_str());
            exitCode = 2;
            return std::nullopt;
        }
        o.windowWidth = std::stoi(m[1]);
        o.windowHeight = std::stoi(m[2]);
    }
    o.ads = adsMode == "on";
    return o;
}

} // namespace ludo
