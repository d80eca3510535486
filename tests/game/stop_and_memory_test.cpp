// Every kind of run ends cleanly on SIGINT or SIGTERM, and a long run costs no more memory
// than a short one.
#include "ludo_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ludo::test {
namespace {

// The temporary files a run is writing in `dir`.
std::vector<std::string> partFiles(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().filename().string().find(".part-") != std::string::npos)
            found.push_back(f.path().string());
    return found;
}

TEST(StopSignals, EveryRunModeEndsCleanlyWithTheSignalsCode) {
    const std::string dir = ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-stop";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A replay long enough that it is still reading or playing when the signal comes.
    const std::string longRecord = dir + "/idle.jsonl";
    ASSERT_EQ(runLudo({"--headless", "--quiet", "--players", "2", "--seed", "1", "--max-seconds",
                       "20000", "--record", longRecord})
                  .exit,
              0);
    const std::string record = dir + "/stopped.jsonl", earlier = dir + "/earlier.jsonl";
    std::ofstream(earlier) << "an earlier record\n";
    auto playing = [](const std::string& to) {
        return std::vector<std::string>{
            "--headless", "--quiet", "--players", "4",        "--seed", "1",
            "--autoplay", "--games", "1000000",   "--record", to};
    };
    struct Case {
        const char* mode;
        int sig;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"headless", SIGTERM, playing(record)},
        {"a closed terminal", SIGHUP, playing(dir + "/hup.jsonl")},
        {"over an earlier record", SIGINT, playing(earlier)},
        {"window", SIGINT, {"--quiet", "--players", "4", "--seed", "1"}},
        {"window HUP", SIGHUP, {"--quiet", "--players", "4", "--seed", "1"}},
        {"screenshot",
         SIGTERM,
         {"--quiet", "--players", "4", "--screenshot", dir + "/never.png", "--at", "9000000"}},
        {"a large screenshot",
         SIGINT,
         {"--quiet", "--players", "4", "--window", "4096x4096", "--screenshot",
          dir + "/never.png"}},
        {"replay", SIGTERM, {"--quiet", "--replay", longRecord}},
        {"monkey", SIGINT, {"--quiet", "--monkey", "100000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LudoProcess p(c.args);
        ASSERT_TRUE(p.waitUntilCatching(c.sig)) << p.wait().err;
        if (c.args.size() > 1 && c.args[c.args.size() - 2] == "--record")
            for (;;) { // until the board is up, so there is a match to replay
                const std::vector<std::string> parts = partFiles(dir);
                if (parts.size() == 1 &&
                    slurp(parts[0]).find("\"op\":\"start\"") != std::string::npos)
                    break;
                sched_yield();
            }
        p.signal(c.sig);
        const Outcome r = p.wait();
        EXPECT_EQ(r.exit, 128 + c.sig) << r.err;
        EXPECT_TRUE(partFiles(dir).empty()) << "a temporary file left behind";
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.png"));
    EXPECT_EQ(slurp(earlier), "an earlier record\n") << "a stopped run replaced a record";
    // A stopped run with no record before keeps its own, whole lines up to the end, and it
    // replays.
    for (const std::string& kept : {record, dir + "/hup.jsonl"}) {
        const std::string text = slurp(kept);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(runLudo({"--quiet", "--replay", kept}).exit, 0);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // freed memory is held in quarantine: peaks say nothing
#else
constexpr bool kSanitized = false;
#endif

TEST(Memory, AHundredMatchesInOneProcessPeakLikeAFew) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer keeps freed memory";
    auto peak = [](int games) {
        const Outcome r = runLudo({"--headless", "--quiet", "--players", "4", "--seed", "1",
                                   "--autoplay", "--games", std::to_string(games)});
        EXPECT_EQ(r.exit, 0) << r.err;
        return r.peakKb;
    };
    const long few = peak(5), many = peak(100);
    EXPECT_LE(many, few + few / 10)
        << "peak " << few << " KB for 5 matches, " << many << " KB for 100";
}

// A record is read a line at a time: replaying ten matches holds no more than one.
TEST(Memory, AReplayOfTenMatchesPeaksLikeOne) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const std::string dir = ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-replay";
    std::filesystem::create_directories(dir);
    auto peak = [&](int games) {
        const std::string record = dir + "/" + std::to_string(games) + ".jsonl";
        EXPECT_EQ(runLudo({"--headless", "--quiet", "--players", "4", "--seed", "1", "--autoplay",
                           "--games", std::to_string(games), "--record", record})
                      .exit,
                  0);
        const Outcome r = runLudo({"--quiet", "--replay", record});
        EXPECT_EQ(r.exit, 0) << r.err;
        std::filesystem::remove(record);
        return r.peakKb;
    };
    const long one = peak(1), ten = peak(10);
    EXPECT_LE(ten, one + one / 10)
        << "peak " << one << " KB for one match, " << ten << " KB for ten";
}

} // namespace
} // namespace ludo::test
