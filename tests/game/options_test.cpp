// The command line reads alike whichever way it is read: the plain lines without CLI11, every
// other through it.
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ludo {
namespace {

// The arguments leave out the program name, which the test puts in front, and `plain` is the
// answer plainCommandLine must give for them.
struct Line {
    std::vector<std::string> args;
    bool plain; // read without CLI11
};

// The pointers lead into the strings of `args` themselves, so `args` must outlive the result and
// must not grow or change while it is in use. It is taken by non-const reference because argv
// needs writable characters.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null stands where main finds argv[argc]. The callers take argc from args.size(),
    // so it is not counted.
    argv.push_back(nullptr);
    return argv;
}

// Reads each line twice, through parseOptions and through parseOptionsByCli11, and compares the
// options, both output streams and, on refusal, the exit codes. Lines marked false go through the
// same comparison, so a refusal must be worded alike too.
TEST(Options, PlainLinesReadAsCli11ReadsThem) {
    const std::vector<Line> lines = {
        {{"--headless", "--quiet", "--players", "4", "--seed", "1", "--autoplay"}, true},
        {{"--headless", "--autoplay", "--players", "2", "--games", "1000000", "--seed",
          "18446744073709551615", "--stats", "--ads", "off", "--max-seconds", "2.5"},
         true},
        {{"--players", "3", "--screenshot", "a.png", "--at", "1.5", "--window", "600x900",
          "--fullscreen", "--high-contrast", "--assets", "dir", "--record", "r.jsonl"},
         true},
        {{"--replay", "r.jsonl", "--watch", "--verbose", "--announce"}, true},
        {{"--monkey", "100000000", "--seed", "7"}, true},
        {{"--share", "r.jsonl"}, true},
        {{"--headless", "--match", "abc", "--record", "x"}, true},
        {{}, true},
        {{"--headless", "--games", "3"}, true}, // refused by the checks after either reading
        {{"--headless", "--seed", " 1"}, true},
        {{"--headless", "--players", "2", "--autoplay", "--record", " r b.jsonl "}, true},
        {{"--headless", "--window", "600x900 "}, true},
        // Left to CLI11: a name twice, a value with '=', a list, a word no option takes, a
        // value that begins like a name, numbers spelt another way or out of range.
        {{"--headless", "--headless", "--players", "2"}, false},
        {{"--headless", "--players=2", "--autoplay"}, false},
        {{"--screenshot", "a.png", "--press", "Board", "Quit"}, false},
        {{"--headless", "stray"}, false},
        {{"--headless", "--seed", "-1"}, false},
        {{"--headless", "--players", "04"}, false},
        {{"--headless", "--players", "0x3"}, false},
        {{"--headless", "--players", "5"}, false},
        {{"--headless", "--games", "0", "--autoplay"}, false},
        {{"--headless", "--ads", "maybe"}, false},
        {{"--headless", "--record", ""}, false},
        {{"--headless", "--max-seconds"}, false},
        {{"--seed", "1", "--seed", "2"}, false},
        {{"--version", "--headless"}, false},
        {{"--help"}, false},
        {{"--version"}, false}, // said without CLI11 all the same
    };
    for (const Line& line : lines) {
        // The program name fills argv[0], so a line with no arguments still has an argc of 1.
        std::vector<std::string> args{"ludo"};
        args.insert(args.end(), line.args.begin(), line.args.end());
        std::string shown;
        for (const std::string& a : args)
            shown += "'" + a + "' ";
        // Names the line in a failure message; the quotes make a leading space, as in ' 1', or an
        // empty value visible.
        SCOPED_TRACE(shown);
        std::vector<char*> argv = argvOf(args);
        const int argc = static_cast<int>(args.size());
        EXPECT_EQ(plainCommandLine(argc, argv.data()), line.plain);
        int quickExit = -1, fullExit = -1;
        // GoogleTest holds one capture per stream at a time, so both must be fetched before the
        // second reading starts its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<Options> quick = parseOptions(argc, argv.data(), quickExit);
        // Pushes text still in the C buffer out to the capture before it is read.
        std::fflush(stdout);
        const std::string quickSaid = testing::internal::GetCapturedStderr();
        const std::string quickOut = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<Options> full = parseOptionsByCli11(argc, argv.data(), fullExit);
        std::fflush(stdout);
        const std::string fullSaid = testing::internal::GetCapturedStderr();
        const std::string fullOut = testing::internal::GetCapturedStdout();
        EXPECT_EQ(quick, full);
        EXPECT_EQ(quickSaid, fullSaid);
        EXPECT_EQ(quickOut, fullOut);
        // A reading either gives options and prints nothing, or gives none and prints something;
        // help and version text count as the second kind.
        EXPECT_EQ(quickSaid.empty() && quickOut.empty(), quick.has_value());
        // The exit code is compared only when there are no options to run with.
        if (!full) {
            EXPECT_EQ(quickExit, fullExit);
        }
    }
}

// The comparison above would also pass if both readings were wrong in the same way, so this test
// holds parseOptions to fixed values.
TEST(Options, PlainValuesLandWhereCli11PutsThem) {
    std::vector<std::string> args{
        "ludo",       "--headless",    "--players", "3",        "--seed",   "42",
        "--autoplay", "--games",       "7",         "--window", "700x1200", "--ads",
        "off",        "--max-seconds", "9"};
    std::vector<char*> argv = argvOf(args);
    int exit = -1;
    const std::optional<Options> o = parseOptions(static_cast<int>(args.size()), argv.data(), exit);
    // Stops here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless && o->autoplay && !o->ads);
    EXPECT_EQ(o->players, 3);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->games, 7);
    // The window value splits at the x, width first: 700x1200 gives 700 and 1200.
    EXPECT_EQ(o->windowWidth, 700);
    EXPECT_EQ(o->windowHeight, 1200);
    EXPECT_EQ(o->maxSeconds, 9.0);
}

} // namespace
} // namespace ludo
