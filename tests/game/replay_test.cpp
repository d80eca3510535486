// A bug report is a match record: its seed, its inputs and its frame times replay the
// match exactly, and the replay names the first line that went differently.
#include "app/autoplay.h"
#include "app/loop.h"
#include "app/match_record.h"
#include "app/options.h"
#include "app/record_file.h"
#include "app/run.h"
#include "app/stepper.h"

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::trunc);
    for (auto& l : lines)
        out << l << '\n';
}

std::string recordMatch(int players, uint64_t seed, const std::string& name) {
    ludo::Options o;
    o.headless = o.autoplay = o.quiet = true;
    o.players = players;
    o.seed = seed;
    o.maxSeconds = 3000; // a four-player match takes about 1000 s
    o.record = ludo::test::tempPath(name);
    EXPECT_EQ(ludo::run(o, nullptr), 0);
    const std::vector<std::string> lines = readLines(o.record);
    EXPECT_TRUE(!lines.empty() && lines.back().find("\"gameCompleted\":true") != std::string::npos)
        << "the match ended by its dialog, not by the time limit";
    return o.record;
}

TEST(Replay, ARecordedMatchReplaysLineForLine) {
    const std::string path = recordMatch(4, 12, "replay-a.jsonl");
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 0);
    // The same seed and the same inputs give a byte-identical record.
    const std::string again = recordMatch(4, 12, "replay-b.jsonl");
    EXPECT_EQ(readLines(path), readLines(again));
}

TEST(Replay, ReportsTheFirstLineThatDiffers) {
    const std::string path = recordMatch(2, 3, "replay-c.jsonl");
    std::vector<std::string> lines = readLines(path);
    ASSERT_GT(lines.size(), 40u);
    // Tamper with a state late in the record: the replay must notice.
    size_t victim = lines.size() - 10;
    while (lines[victim].find("\"playerTurn\":\"") == std::string::npos)
        --victim;
    const size_t at = lines[victim].find("\"playerTurn\":\"") + 14;
    lines[victim].replace(at, 3, lines[victim].compare(at, 3, "RED") == 0 ? "GRE" : "RED");
    writeLines(path, lines);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line " + std::to_string(victim + 1) + " differs"), std::string::npos)
        << err;
}

TEST(Replay, RejectsAFileThatIsNoRecord) {
    const std::string path = ludo::test::tempPath("replay-bad.jsonl");
    struct Case {
        std::vector<std::string> lines;
        const char* says;
    };
    const std::string ops = R"({"frame":1,"op":"x","scene":"Main Menu","state":{},"t":0})";
    for (const Case& c : std::vector<Case>{
             {{"not json"}, "is not a match record"},
             {{R"({"format":3,"seed":1,"version":")" LUDO_VERSION "\"}", ops},
              "format 3 is newer than this game reads (2)"},
             {{R"({"format":1,"seed":1,"version":")" LUDO_VERSION "\"}", ops},
              "\"format\" must be a whole number from 2 to 2"},
             {{R"({"seed":1,"version":")" LUDO_VERSION "\"}", R"({"frame":1,"sound":7})", ops},
              "line 2: \"sound\" must be a name"},
         }) {
        writeLines(path, c.lines);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 2) << c.says;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

bool soundLine(const std::string& l) {
    return l.find("\"sound\":") != std::string::npos && l.find("\"op\":") == std::string::npos;
}

// A record without its sounds and its format key: what every record held before sounds.
std::vector<std::string> asFormat1(std::vector<std::string> lines) {
    std::erase_if(lines, soundLine);
    const std::string key = "\"format\":2,";
    lines[0].erase(lines[0].find(key), key.size());
    return lines;
}

TEST(Replay, SoundsAreCheckedLikeEveryOtherLine) {
    const std::string path = recordMatch(3, 2, "replay-sounds.jsonl");
    const std::vector<std::string> lines = readLines(path);
    ASSERT_GT(std::count_if(lines.begin(), lines.end(), soundLine), 50);
    size_t victim = 100; // a sound well into the match
    while (victim < lines.size() && !soundLine(lines[victim]))
        ++victim;
    ASSERT_LT(victim, lines.size());

    // A sound gone from the record is a difference at its line.
    std::vector<std::string> silent = lines;
    silent.erase(silent.begin() + static_cast<std::ptrdiff_t>(victim));
    writeLines(path, silent);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // Named at the line that took its place (frame times between are the replay's input).
    size_t named = victim;
    while (silent[named].rfind("{\"dt\":", 0) == 0)
        ++named;
    EXPECT_NE(err.find("line " + std::to_string(named + 1) + " differs"), std::string::npos) << err;

    // A record of the format before sounds replays clean, its sounds not asked for...
    std::vector<std::string> old = asFormat1(lines);
    writeLines(path, old);
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 0);
    // ...and its other lines are still checked.
    const size_t changed = old.size() - 5;
    ASSERT_NE(old[changed].find("\"op\":"), std::string::npos);
    old[changed].replace(old[changed].find("\"t\":"), 4, "\"t\":1");
    writeLines(path, old);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line " + std::to_string(changed + 1) + " differs"), std::string::npos)
        << err;
}

// The menu's choice of `players` pressed, then the seeded autoplay to the end of the match.
ludo::StepperSetup autoplaying(int players, uint64_t seed) {
    ludo::StepperSetup setup;
    setup.players = players;
    setup.autoplay = std::make_unique<ludo::Autoplay>(seed, 1);
    setup.maxSeconds = 20000;
    return setup;
}

// Records a seeded autoplay match in this process; `fault` may subscribe to the engine to
// play the game wrong. With `coasted`, the frames of a walk's quiet stretches are coasted
// as a headless run coasts them (and the frames of its contacts and end run with them), and
// counted there.
template <class Fault>
std::string recordWith(int players, uint64_t seed, const std::string& name, Fault fault,
                       size_t* coasted = nullptr) {
    ludo::test::MenuEngine menu(seed);
    runtime::Runtime& e = menu.e;
    const engine::Subscription faulty = fault(e);
    const std::string path = ludo::test::tempPath(name);
    ludo::RecordFile file(path);
    EXPECT_TRUE(file.open());
    {
        ludo::MatchRecorder recorder(e, {seed, LUDO_VERSION, true, 540, 960},
                                     [&](const std::string& l) { EXPECT_TRUE(file.write(l)); });
        ludo::Stepper player(autoplaying(players, seed));
        ludo::Loop loop(e, player);
        EXPECT_TRUE(e.loadSceneNow("Main Menu"));
        size_t midWalk = 0; // coasts that handed back a walk half done
        while (loop.step())
            if (coasted) {
                *coasted += loop.coast();
                midWalk += ludo::walksOnly(e);
            }
        EXPECT_EQ(midWalk, 0u) << name << ": only a walk's end or an advert ends a coast";
    }
    EXPECT_TRUE(file.finish());
    return path;
}

TEST(Replay, CoastedFramesGiveTheRecordOfSteppedOnes) {
    // Every frame length, contact, sound and operation, at the frame it came in.
    const struct {
        int players;
        uint64_t seed;
    } cases[] = {{2, 5}, {3, 6}, {4, 7}};
    auto none = [](runtime::Runtime&) { return engine::Subscription(); };
    for (const auto& c : cases) {
        const std::string tag = std::to_string(c.players) + "-" + std::to_string(c.seed);
        size_t coasted = 0;
        const std::string stepped =
            recordWith(c.players, c.seed, "coast-" + tag + "-a.jsonl", none);
        const std::string fast =
            recordWith(c.players, c.seed, "coast-" + tag + "-b.jsonl", none, &coasted);
        EXPECT_GT(coasted, 1000u) << tag << ": most walking frames coast";
        EXPECT_EQ(readLines(fast), readLines(stepped)) << tag;
    }
}

// A seeded autoplay match with no frame listener, so that a coast may leave a walker for the
// next frame to move on: at every operation, its name, frame, time and where every piece and
// the dice stand, to the bit (a coast that summed the clock or eased a walk otherwise would
// still agree to six digits).
std::vector<std::string> operationsOf(int players, uint64_t seed, bool coast) {
    ludo::test::MenuEngine menu(seed);
    runtime::Runtime& e = menu.e;
    std::vector<std::string> seen;
    const engine::Subscription heard = e.afterOperation.subscribe([&](std::string_view op) {
        std::ostringstream line;
        line << std::hexfloat << op << ' ' << e.frameCount() << ' ' << e.time();
        if (ludo::GameScript* g = e.scene() ? e.scene()->first<ludo::GameScript>() : nullptr) {
            for (const ludo::PieceState& p : g->pieces) {
                const engine::Vec3 at = p.object->position();
                line << ' ' << at.x << ',' << at.y;
            }
            line << ' ' << g->diceRoll->position().x << ',' << g->diceRoll->position().y;
        }
        seen.push_back(line.str());
    });
    ludo::Stepper player(autoplaying(players, seed));
    ludo::Loop loop(e, player);
    EXPECT_TRUE(e.loadSceneNow("Main Menu"));
    size_t coasted = 0;
    while (loop.step())
        if (coast) coasted += loop.coast();
    if (coast) {
        EXPECT_GT(coasted, 1000u) << "most walking frames coast";
    }
    return seen;
}

TEST(Replay, UnheardCoastedFramesLeaveEveryOperationAsSteppedOnes) {
    for (const auto& [players, seed] : {std::pair{2, 8}, std::pair{4, 9}}) {
        SCOPED_TRACE(std::to_string(players) + " players, seed " + std::to_string(seed));
        const std::vector<std::string> stepped = operationsOf(players, seed, false);
        ASSERT_GT(stepped.size(), 100u);
        EXPECT_EQ(operationsOf(players, seed, true), stepped);
    }
}

TEST(Replay, AStrayChimeFailsTheReplay) {
    // The fault: every turn after a colour has finished rings its win sound again.
    auto strayChimes = [](runtime::Runtime& e) {
        return e.afterOperation.subscribe([&e](std::string_view op) {
            ludo::GameScript* g = e.scene() ? e.scene()->first<ludo::GameScript>() : nullptr;
            if (op != "InitializeDice" || !g) return;
            for (const ludo::ColourState& c : g->colours)
                if (c.screen && c.screen->showing())
                    audio::play(ludo::SoundManagerScript::winAudioSource);
        });
    };
    const std::string good = recordWith(3, 1, "replay-chime-good.jsonl",
                                        [](runtime::Runtime&) { return engine::Subscription(); });
    const std::string bad = recordWith(3, 1, "replay-chime-bad.jsonl", strayChimes);
    EXPECT_EQ(ludo::replayRecord(good, LUDO_SOURCE_ASSETS), 0);
    // Without its sounds the faulty match's record is the good one's, line for line...
    EXPECT_EQ(asFormat1(readLines(bad)), asFormat1(readLines(good)));
    // ...with them, the fixed game's replay stops at the first stray chime.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ludo::replayRecord(bad, LUDO_SOURCE_ASSETS), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("recorded: {\"frame\":"), std::string::npos) << err;
    EXPECT_NE(err.find("\"sound\":\"win\"}"), std::string::npos) << err;
}

} // namespace
