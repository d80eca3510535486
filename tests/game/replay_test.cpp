// A bug report is a match record: its seed, its inputs and its frame times replay the
// match exactly, and the replay names the first line that went differently.
#include "app/match_record.h"
#include "app/options.h"
#include "app/run.h"

#include "harness.h"

#include <gtest/gtest.h>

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
    writeLines(path, {"not json"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(ludo::replayRecord(path, LUDO_SOURCE_ASSETS), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a match record"),
              std::string::npos);
}

} // namespace
