// Whatever a person types or leaves lying around, the game says what is wrong in one line
// and stops with a non-zero code, or goes on without the broken part: never a crash, a
// hang, or a silent success.
#include "ludo_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        const Outcome r = runLudo({"--headless", "--quiet", "--players", "2", "--seed", "1",
                                   "--max-seconds", "60", "--assets", assets});
        expectOneLineRefusal(r, c.says);
    }
}

TEST(BadInput, ABrokenSoundIsSilentWithOneLineAndTheMatchStillEnds) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "missing");
        const std::string assets = assetCopy("sound");
        const std::string dice = assets + "/sounds/dice.wav";
        fs::remove(dice);
        if (fifo) {
            ASSERT_EQ(::mkfifo(dice.c_str(), 0644), 0);
        }
        const Outcome r = runLudo({"--headless", "--players", "2", "--seed", "1", "--autoplay",
                                   "--max-seconds", "3000", "--assets", assets});
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_NE(r.out.find("game completed"), std::string::npos);
        EXPECT_NE(r.err.find("cannot load " + dice), std::string::npos) << r.err;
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
