// Every kind of run ends cleanly on SIGINT or SIGTERM, and a long run costs no more memory
// than a short one.
#include "ludo_process.h"

#include <gtest/gtest.h>

#include <cstring>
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
            "--headless", "--quiet", "--players",     "4",       "--seed",   "1", "--autoplay",
            "--games",    "1000000", "--max-seconds", "1000000", "--record", to};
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
        {"window", SIGINT, {"--quiet", "--players", "4", "--seed", "1", "--max-seconds", "600"}},
        {"window HUP",
         SIGHUP,
         {"--quiet", "--players", "4", "--seed", "1", "--max-seconds", "600"}},
        {"screenshot",
         SIGTERM,
         {"--quiet", "--players", "4", "--screenshot", dir + "/never.png", "--at", "9000000",
          "--max-seconds", "9000000"}},
        {"a large screenshot",
         SIGINT,
         {"--quiet", "--players", "4", "--window", "4096x4096", "--screenshot", dir + "/never.png",
          "--max-seconds", "600"}},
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
                ASSERT_TRUE(p.running()) << p.wait().err;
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

// A display of our own: Xvfb on a free number it picks itself.
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        char a0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-nolisten", a4[] = "tcp";
        char* argv[] = {a0, a1, a2, a3, a4, nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        char buf[16] = {};
        // Xvfb writes the number once it accepts clients (or closes the pipe failing).
        if (pid_ > 0 && ::read(fds[0], buf, sizeof buf - 1) > 0)
            name_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
        ::close(fds[0]);
    }
    ~OwnDisplay() { end(); }
    const std::string& name() const { return name_; }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The X server goes away under a window run writing its record: Xlib would end the process
// with its own words and code 1, leaving the record's temporary file.
TEST(StopSignals, LosingTheDisplayIsOneLineAndExitTwoAndLeavesNoFile) {
    OwnDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "no Xvfb to stand in for a display";
    const std::string dir = ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-x11";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string before = driver ? driver : "";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    LudoProcess p({"--quiet", "--players", "2", "--seed", "1", "--autoplay", "--max-seconds", "600",
                   "--record", dir + "/r.jsonl"});
    if (driver)
        ::setenv("SDL_VIDEODRIVER", before.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
    for (;;) { // until the window is up and the board recorded
        const std::vector<std::string> parts = partFiles(dir);
        if (parts.size() == 1 && slurp(parts[0]).find("\"op\":\"start\"") != std::string::npos)
            break;
        if (!p.running()) {
            // Xvfb instances started at once can trip over each other's display numbers.
            const Outcome early = p.wait();
            if (early.err.find("cannot open a window") != std::string::npos)
                GTEST_SKIP() << "the display did not take clients: " << early.err;
            FAIL() << early.err;
        }
        sched_yield();
    }
    display.end();
    const Outcome r = p.wait();
    EXPECT_EQ(r.exit, 2) << r.err;
    EXPECT_EQ(r.errLines(), 1) << r.err;
    EXPECT_NE(r.err.find("connection to the display was lost"), std::string::npos) << r.err;
    EXPECT_TRUE(partFiles(dir).empty()) << "a temporary file left behind";
    EXPECT_FALSE(std::filesystem::exists(dir + "/r.jsonl"));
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
