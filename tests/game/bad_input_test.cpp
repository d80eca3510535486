// Whatever a person types or leaves lying around, the game says what is wrong in one line
// and stops with a non-zero code, or goes on without the broken part: never a crash, a
// hang, or a silent success.
#include "ludo_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace ludo::test {
namespace {

namespace fs = std::filesystem;

std::string tempDir(const std::string& name) {
    std::string d = ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-" + name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A copy of the game's assets to damage.
std::string assetCopy(const std::string& name) {
    std::string d = tempDir(name);
    fs::copy(LUDO_SOURCE_ASSETS, d, fs::copy_options::recursive);
    return d;
}

void expectOneLineRefusal(const Outcome& r, const std::string& needle) {
    EXPECT_EQ(r.exit, 2) << r.err;
    EXPECT_EQ(r.errLines(), 1) << r.err;
    EXPECT_NE(r.err.find(needle), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 300u) << "a message a person can read";
}

TEST(BadInput, EveryBadOptionIsOneLineAndExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--seed", "-1"},
        {"--seed", "99999999999999999999999"},
        {"--seed", ""},
        {"--window", ""},
        {"--window", "99x99"},
        {"--record", ""},
        {"--players", "5"},
        {"--ads", "maybe"},
        {"--max-seconds", "nan"},
        {"--max-seconds", "1e30"},
        {"--max-seconds", "1e400"},
        {"--max-seconds", "0"},
        {"--screenshot", "x.png", "--at", "1e30"},
        {"--screenshot", "x.png", "--at", "-1"},
        {"--replay", "r.jsonl", "--monkey", "1"},
        {"--replay", "r.jsonl", "--record", "x.jsonl"},
        {"--replay", "r.jsonl", "--screenshot", "x.png"},
        {"--monkey", "2", "--record", "x.jsonl"},
        {"--games", "3"},
        {"--press", "Quit"},
        {"--at", "3"},
        {"--record", "same.png", "--screenshot", "same.png"},
        {"--record", "same.png", "--screenshot", "./same.png"},
        {"--quiet", "--verbose"},
        {"--no-such-option"},
        // The record is UTF-8: anything else would have no way into it.
        {"--screenshot", "x.png", "--press", "\xff\xfe", "--record", "r.jsonl"},
        {"--screenshot", "x.png", "--press", "Board/\xc0\xaf"},
        {"--screenshot", "x.png", "--press", "No Such Object"},
        // Nobody could pick the number of players: the menu would wait forever.
        {"--autoplay", "--seed", "1"},
        {"--window", "4097x960"},
        {"--window", "540x960x2"},
        {"--window", "+540x960"},
        // Options the mode would ignore without a word.
        {"--replay", "r.jsonl", "--seed", "5"},
        {"--replay", "r.jsonl", "--window", "600x900"},
        {"--monkey", "2", "--max-seconds", "1"},
        {"--monkey", "2", "--ads", "off"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        std::vector<std::string> all{"--headless"};
        all.insert(all.end(), args.begin(), args.end());
        const Outcome r = runLudo(all);
        expectOneLineRefusal(r, "ludo: ");
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST(BadInput, ADamagedSceneIsRefusedInOneLineEvenWhenQuiet) {
    struct Case {
        const char* what;
        const char* scene;
        std::function<void(const std::string& path)> damage;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a number beyond a double", "Main Menu",
         [](const std::string& p) {
             std::string t = slurp(p);
             t.replace(t.find("\"position\": [") + 13, 0, "1e400, ");
             writeFile(p, t);
         },
         "number out of range"},
        {"the same in the board, loaded mid-game", "Ludo",
         [](const std::string& p) {
             std::string t = slurp(p);
             t.replace(t.find("\"position\": [") + 13, 0, "-1e309, ");
             writeFile(p, t);
         },
         "number out of range"},
        {"a block twice in one movement path", "Ludo",
         [](const std::string& p) {
             std::string t = slurp(p);
             const size_t path = t.find("\"redMovementBlocks\"");
             const std::string second = "\"Board/Cell 06-02/Track 2\"";
             t.replace(t.find(second, path), second.size(), "\"Board/Cell 06-01/Star\"");
             writeFile(p, t);
         },
         "redMovementBlocks: \"Board/Cell 06-01/Star\" appears twice in one path"},
        {"two track blocks with one name", "Ludo",
         [](const std::string& p) {
             std::string t = slurp(p);
             for (const std::string from : {"\"name\": \"Track 3\"", "Cell 06-03/Track 3"}) {
                 std::string to = from;
                 to.replace(to.find("Track 3"), 7, "Track 2");
                 for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at))
                     t.replace(at, from.size(), to);
             }
             writeFile(p, t);
         },
         "two blocks are named \"Track 2\""},
        {"a FIFO", "Main Menu",
         [](const std::string& p) {
             fs::remove(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
         },
         "not a regular file"},
        {"a link to /dev/zero", "Main Menu",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_symlink("/dev/zero", p);
         },
         "not a regular file"},
        {"too large", "Main Menu", [](const std::string& p) { fs::resize_file(p, 32u << 20); },
         "larger than"},
        {"no button for the number of players", "Main Menu",
         [](const std::string& p) {
             std::string t = slurp(p);
             for (size_t at = t.find("\"two_player\""); at != std::string::npos;
                  at = t.find("\"two_player\"", at))
                 t.replace(at, 12, "\"three_player\"");
             writeFile(p, t);
         },
         "the menu has no button for 2 players"},
        {"a key twice in one object", "Main Menu",
         [](const std::string& p) {
             std::string t = slurp(p);
             t.insert(t.find('{', t.find("\"objects\": [")) + 1,
                      "\"active\": true, \"active\": false, ");
             writeFile(p, t);
         },
         "the key \"active\" appears twice in one object"},
        {"an order beyond every integer type but one", "Main Menu",
         [](const std::string& p) {
             std::string t = slurp(p);
             const size_t at = t.find("\"order\": ") + 9;
             t.replace(at, t.find_first_of(",}\n", at) - at, "18446744073709551615");
             writeFile(p, t);
         },
         "integer out of range"},
        {"nested too deep", "Main Menu",
         [](const std::string& p) {
             writeFile(p, "{\"objects\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
         },
         "nested deeper"},
        {"too many values", "Main Menu",
         [](const std::string& p) {
             std::string many = "{\"objects\": [";
             for (int i = 0; i < 2000001; ++i)
                 many += "0,";
             writeFile(p, many + "0]}");
         },
         "more than 2000000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string assets = assetCopy("scene");
        c.damage(assets + "/scenes/" + c.scene + ".json");
        // Beyond the 600 s of game time after which a run that cannot progress says so.
        const Outcome r = runLudo({"--headless", "--quiet", "--players", "2", "--seed", "1",
                                   "--max-seconds", "700", "--assets", assets});
        expectOneLineRefusal(r, c.says);
        // The soak test loads every scene before its first session: a broken one is no
        // broken rule (and leaves no failure record).
        if (std::string(c.says).find("no button") == std::string::npos) {
            const Outcome m = runLudo({"--monkey", "3", "--quiet", "--assets", assets});
            expectOneLineRefusal(m, c.says);
            EXPECT_EQ(m.err.find("broke a rule"), std::string::npos);
        }
    }
}

// A silent 8-bit WAV at `rate`: at 1 Hz its conversion to 44.1 kHz once took gigabytes.
std::string wavAt(uint32_t rate) {
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff),
                           char(v >> 24)};
    };
    const std::string data(10000, '\x80');
    const std::string body = "WAVEfmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(rate) +
                             u32(rate) + std::string("\x01\x00\x08\x00", 4) + "data" +
                             u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

TEST(BadInput, ABrokenSoundIsSilentWithOneLineAndTheMatchStillEnds) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        bool window; // decoded by the window's mixer; headless runs only look for the file
        const char* says;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string& p) { fs::remove(p); }, false, "cannot open the file"},
        {"a FIFO",
         [](const std::string& p) {
             fs::remove(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
         },
         false, "not a regular file"},
        {"a FIFO in a window",
         [](const std::string& p) {
             fs::remove(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
         },
         true, "not a regular file"},
        {"a sample rate of 1 Hz", [](const std::string& p) { writeFile(p, wavAt(1)); }, true,
         "its sample rate is 1 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string assets = assetCopy("sound");
        const std::string dice = assets + "/sounds/dice.wav";
        c.damage(dice);
        std::vector<std::string> args{"--players",  "2",        "--seed", "1",
                                      "--autoplay", "--assets", assets};
        if (!c.window) args.insert(args.end(), {"--headless", "--max-seconds", "3000"});
        // A window plays at the real clock's pace: a few seconds of it are enough.
        if (c.window) args.insert(args.end(), {"--max-seconds", "1"});
        const Outcome r = runLudo(args);
        EXPECT_EQ(r.exit, 0) << r.err;
        if (!c.window) {
            EXPECT_NE(r.out.find("game completed"), std::string::npos);
        }
        EXPECT_NE(r.err.find("cannot load " + dice + " (" + c.says), std::string::npos) << r.err;
    }
}

TEST(BadInput, ABrokenFontDrawsNoTextAndABoundlessIconIsNotRasterised) {
    const std::string assets = assetCopy("font");
    writeFile(assets + "/fonts/DejaVuSans.ttf", "not a font");
    writeFile(assets + "/fonts/DejaVuSans-Bold.ttf", "not a font");
    // Drawn at its own size this would take 3.6 GB.
    writeFile(assets + "/icon.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\">"
              "<rect width=\"30000\" height=\"30000\" fill=\"red\"/></svg>");
    const std::string png = tempDir("shot") + "/shot.png";
    const Outcome shot =
        runLudo({"--players", "2", "--screenshot", png, "--max-seconds", "60", "--assets", assets});
    EXPECT_EQ(shot.exit, 0) << shot.err;
    EXPECT_GT(fs::file_size(png), 0u);
    EXPECT_NE(shot.err.find("cannot open the font"), std::string::npos) << shot.err;
    // A window's first frame sets the icon.
    const Outcome window = runLudo({"--players", "2", "--max-seconds", "0.2", "--assets", assets});
    EXPECT_EQ(window.exit, 0) << window.err;
    EXPECT_LT(window.peakKb, 1024 * 1024) << "the icon was drawn at the size the file asks for";
}

// A FIFO in place of an asset would block the very open() of it, where no signal is
// looked at; a huge icon would hold the window while it is drawn; one without a size is
// dropped by the image library without being freed (the leak check sees it).
TEST(BadInput, AFifoOrAnUnusableAssetIsSkippedWithoutWaiting) {
    auto fifo = [](const std::string& p) {
        fs::remove(p);
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    };
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::string& path)> damage;
        bool shot; // a screenshot, else a short window run (which sets the icon)
        const char* says;
        int exit = 0; // a font the game cannot draw with stops it; an icon is done without
    };
    const std::vector<Case> cases = {
        {"the font a FIFO", "fonts/DejaVuSans.ttf", fifo, true, "not a regular file", 2},
        {"the bold font a FIFO", "fonts/DejaVuSans-Bold.ttf", fifo, true, "not a regular file", 2},
        {"the icon a FIFO", "icon.svg", fifo, false, "not a regular file"},
        {"a 100 KB icon", "icon.svg",
         [](const std::string& p) {
             writeFile(p, "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0" +
                              std::string(100 * 1024, ' ') + "\"/></svg>");
         },
         false, "the file is larger than 64 KB"},
        {"an icon that is no SVG", "icon.svg",
         [](const std::string& p) { writeFile(p, "not an image at all"); }, false,
         "no <svg> with a width and height or a viewBox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string assets = assetCopy("fifo");
        c.damage(assets + "/" + c.file);
        const std::string png = assets + "/shot.png";
        const Outcome r =
            c.shot ? runLudo({"--players", "2", "--screenshot", png, "--assets", assets})
                   : runLudo({"--players", "2", "--max-seconds", "0.2", "--assets", assets});
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_NE(r.err.find(assets + "/" + c.file + " (" + c.says), std::string::npos) << r.err;
        if (c.shot && c.exit == 0) {
            EXPECT_GT(fs::file_size(png), 0u);
        }
    }
}

TEST(BadInput, ADamagedRecordIsRefusedNamingItsLine) {
    const std::string dir = tempDir("records");
    const std::string good = dir + "/good.jsonl";
    ASSERT_EQ(runLudo({"--headless", "--quiet", "--players", "2", "--seed", "2", "--autoplay",
                       "--max-seconds", "3000", "--record", good})
                  .exit,
              0);
    const std::string text = slurp(good);
    const std::string header = text.substr(0, text.find('\n') + 1);
    std::string badLine5 = text;
    size_t at = 0;
    for (int i = 0; i < 4; ++i)
        at = badLine5.find('\n', at) + 1;
    badLine5.insert(at, "{oops\n");
    std::string otherVersion = text;
    otherVersion.replace(otherVersion.find("\"version\":\"") + 11, 0, "0.");
    std::string manyOps;
    for (int i = 0; i < 5000; ++i)
        manyOps += "{\"op\":\"roll\"}\n";
    std::string hugeWindow = text;
    hugeWindow.replace(hugeWindow.find("\"window\":[") + 10, 7, "1e30,1e30");
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"the header alone", header, "no operations"},
        {"another version", otherVersion, "made by version \"0.1.0.0\""},
        {"a broken line 5", badLine5, "line 5:"},
        {"a window beyond an int", hugeWindow, "window width"},
        // Read a line at a time, a record still cannot make one line or one frame unbounded.
        {"a 2 MB line", header + "{\"op\":\"" + std::string(2 << 20, 'x') + "\"}\n",
         "line 2: the line is longer than 1 MB"},
        {"a key twice", header + "{\"op\":\"roll\",\"op\":\"quit\"}\n",
         "line 2: the key \"op\" appears twice"},
        {"5000 lines in one frame", header + manyOps,
         "is not a match record: line 4098: more than 4096 lines without a frame time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "/damaged.jsonl";
        writeFile(path, c.text);
        expectOneLineRefusal(runLudo({"--replay", path}), c.says);
    }
    const std::string fifo = dir + "/fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    expectOneLineRefusal(runLudo({"--replay", fifo}), "not a regular file");
    expectOneLineRefusal(runLudo({"--replay", "/dev/zero"}), "not a regular file");
    // A good record with broken assets: the scene's one line, even though replays are quiet.
    expectOneLineRefusal(runLudo({"--replay", good, "--assets", dir}), "cannot open the scene");
}

TEST(BadInput, AFullDiskIsOneLineAndANonZeroExit) {
    expectOneLineRefusal(runLudo({"--headless", "--players", "2", "--seed", "1", "--autoplay",
                                  "--quiet", "--max-seconds", "3000", "--record", "/dev/full"}),
                         "No space left on device");
    expectOneLineRefusal(runLudo({"--players", "2", "--quiet", "--screenshot", "/dev/full", "--at",
                                  "1", "--max-seconds", "60"}),
                         "No space left on device");
    // What is printed on stdout: the finishing order, the version.
    expectOneLineRefusal(runLudo({"--headless", "--players", "2", "--seed", "1", "--autoplay",
                                  "--quiet", "--max-seconds", "3000"},
                                 "/dev/full"),
                         "No space left on device");
    expectOneLineRefusal(runLudo({"--version"}, "/dev/full"), "No space left on device");
}

// A disk that fills up under a file: no write beyond `bytes` succeeds (EFBIG, SIGXFSZ
// ignored as the child inherits it).
Outcome runWithDiskRoom(const std::vector<std::string>& args, rlim_t bytes) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const rlimit room{bytes, old.rlim_max};
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &room);
    LudoProcess p(args);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    return p.wait();
}

TEST(BadInput, AnOutputThatCannotBeWrittenLeavesWhatWasThere) {
    const std::string dir = tempDir("outputs");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Nobody reads the FIFO: opening it would wait for ever, where no signal is looked at.
    expectOneLineRefusal(runLudo({"--headless", "--players", "2", "--seed", "1", "--max-seconds",
                                  "1", "--record", fifo}),
                         "a FIFO that nobody reads");
    expectOneLineRefusal(runLudo({"--players", "2", "--quiet", "--screenshot", fifo}),
                         "a FIFO that nobody reads");
    // The disk fills up while an older screenshot or record is there: it stays.
    const std::string png = dir + "/shot.png", record = dir + "/r.jsonl";
    writeFile(png, "an older screenshot");
    writeFile(record, "an older record\n");
    expectOneLineRefusal(
        runWithDiskRoom({"--players", "2", "--quiet", "--screenshot", png, "--at", "1"}, 4096),
        "File too large");
    expectOneLineRefusal(runWithDiskRoom({"--headless", "--quiet", "--players", "2", "--seed", "1",
                                          "--autoplay", "--record", record},
                                         4096),
                         "File too large");
    EXPECT_EQ(slurp(png), "an older screenshot");
    EXPECT_EQ(slurp(record), "an older record\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
        << "no temporary file left behind";
}

// `ludo --version | true`: what the game prints meets a closed pipe; it says so and fails
// instead of dying of SIGPIPE without a word.
TEST(BadInput, AClosedStdoutIsOneLineAndExitTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"},
          {"--headless", "--quiet", "--players", "2", "--seed", "1", "--autoplay"}}) {
        SCOPED_TRACE(args.back());
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::close(fds[0]); // no reader left before the game writes a byte
        LudoProcess p(args, {}, fds[1]);
        ::close(fds[1]);
        expectOneLineRefusal(p.wait(), "cannot write the output");
    }
}

TEST(BadInput, ARunThatCannotStartLeavesAnExistingRecordAlone) {
    const std::string dir = tempDir("keep");
    const std::string record = dir + "/r.jsonl";
    writeFile(record, "an earlier record\n");
    const Outcome r =
        runLudo({"--headless", "--max-seconds", "60", "--assets", dir, "--record", record});
    expectOneLineRefusal(r, "cannot open the scene");
    EXPECT_EQ(slurp(record), "an earlier record\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left behind";
    // One that runs replaces it.
    ASSERT_EQ(runLudo({"--headless", "--players", "2", "--seed", "1", "--max-seconds", "5",
                       "--record", record})
                  .exit,
              0);
    EXPECT_NE(slurp(record).find("\"seed\":1,"), std::string::npos);
}

} // namespace
} // namespace ludo::test
