#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

struct Options {
    bool headless = false;
    int players = 0; // 0: wait for the menu
    std::optional<uint64_t> seed;
    bool autoplay = false;
    int games = 1;
    bool stats = false; // after the matches: faces, the fair-die test, wins, match lengths
    std::string record;
    std::string screenshot;
    std::vector<std::string> presses; // pressed just before the screenshot
    double at = 0;
    std::optional<double> maxSeconds;
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    bool ads = true;
    std::string assets;
    bool quiet = false;   // no log copy on stderr; errors are still printed
    bool verbose = false; // the console copy keeps per-move diagnostics and every repeat
    std::string replay;
    bool watch = false;        // with --replay: in the window, at the record's pace
    std::string share;         // a record to print as a share code
    std::string match;         // a share code to play (watched, or headless)
    int monkey = 0;            // sessions of random input, 0 for none
    bool announce = false;     // say what happens on stdout, one sentence a line
    bool highContrast = false; // draw the board in the high-contrast theme

    bool operator==(const Options&) const = default;
};

// Parses the command line. Returns nullopt when the process should exit with `exitCode`
// (0 after --help or --version, 2 after a bad option, with its one-line message printed).
// The plain command lines (long names, each once, each value in the next word and well formed)
// are read without building CLI11's parser; every other goes through it.
std::optional<Options> parseOptions(int argc, char** argv, int& exitCode);

// The same with CLI11 reading every line, and whether a line is a plain one: for the test that
// both ways read a line alike.
std::optional<Options> parseOptionsByCli11(int argc, char** argv, int& exitCode);
bool plainCommandLine(int argc, char** argv);

} // namespace ludo
