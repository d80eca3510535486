// Every kind of run ends cleanly on SIGINT or SIGTERM, and a long run costs no more memory
// than a short one.
#include "ludo_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ludo::test {
namespace {

TEST(StopSignals, EveryRunModeEndsCleanlyWithTheSignalsCode) {
    const std::string dir = ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-stop";
    std::filesystem::create_directories(dir);
    // A replay long enough that it is still reading or playing when the signal comes.
    const std::string longRecord = dir + "/idle.jsonl";
    ASSERT_EQ(runLudo({"--headless", "--quiet", "--players", "2", "--seed", "1", "--max-seconds",
                       "20000", "--record", longRecord})
                  .exit,
              0);
    const std::string record = dir + "/stopped.jsonl";
    struct Case {
        const char* mode;
        int sig;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"headless",
         SIGTERM,
         {"--headless", "--quiet", "--players", "4", "--seed", "1", "--autoplay", "--games",
          "1000000", "--max-seconds", "1000000", "--record", record}},
        {"window", SIGINT, {"--quiet", "--players", "4", "--seed", "1", "--max-seconds", "600"}},
        {"screenshot",
         SIGTERM,
         {"--quiet", "--players", "4", "--screenshot", dir + "/never.png", "--at", "9000000",
          "--max-seconds", "9000000"}},
        {"replay", SIGTERM, {"--quiet", "--replay", longRecord}},
        {"monkey", SIGINT, {"--quiet", "--monkey", "100000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LudoProcess p(c.args);
        ASSERT_TRUE(p.waitUntilCatching(c.sig)) << p.wait().err;
        if (c.args.back() == record)
            while (slurp(record + ".part-" + std::to_string(p.pid())).find("\"op\":\"start\"") ==
                   std::string::npos)
                sched_yield(); // the board is up, so there is a match to replay
        p.signal(c.sig);
        const Outcome r = p.wait();
        EXPECT_EQ(r.exit, 128 + c.sig) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.png"));
    // The stopped headless run kept its record, whole lines up to the end, and it replays.
    const std::string text = slurp(record);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(runLudo({"--quiet", "--replay", record}).exit, 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // freed memory is held in quarantine: peaks say nothing
#else
constexpr bool kSanitized = false;
#endif

TEST(Memory, AHundredMatchesInOneProcessPeakLikeAFew) {
    if (kSanitized) GTEST_SKIP() << "the address sanitizer keeps freed memory";
    auto peak = [](int games) {
        // A four-player match takes about 1000 s of game time.
        const Outcome r = runLudo({"--headless", "--quiet", "--players", "4", "--seed", "1",
                                   "--autoplay", "--games", std::to_string(games), "--max-seconds",
                                   std::to_string(games * 3000)});
        EXPECT_EQ(r.exit, 0) << r.err;
        return r.peakKb;
    };
    const long few = peak(5), many = peak(100);
    EXPECT_LE(many, few + few / 10)
        << "peak " << few << " KB for 5 matches, " << many << " KB for 100";
}

} // namespace
} // namespace ludo::test
