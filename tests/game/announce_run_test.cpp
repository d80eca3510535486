// `ludo --announce`: the sentences of a whole match on stdout, checked against its record.
#include "harness.h"
#include "ludo_process.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ludo::test {
namespace {

// getline drops the newline and yields no extra empty entry after a final one: "a\nb\n" gives two
// lines, so the last entry is the last printed line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

bool has(const std::string& line, const char* part) {
    return line.find(part) != std::string::npos;
}

TEST(AnnounceRun, AWholeMatchSaysEveryRollEveryCaptureAndTheFinishingOrderRecordUnchanged) {
    const std::string said = tempPath("announce.jsonl"), quiet = tempPath("silent.jsonl");
    const std::vector<std::string> match = {"--headless", "--players",     "4",     "--seed", "3",
                                            "--autoplay", "--max-seconds", "20000", "--quiet"};
    // Both runs share the seed and options and differ only in --announce and the record's path, so
    // their records can be compared byte for byte.
    std::vector<std::string> args = match;
    args.insert(args.end(), {"--announce", "--record", said});
    const Outcome o = runLudo(args);
    ASSERT_EQ(o.exit, 0) << o.err;
    args = match;
    args.insert(args.end(), {"--record", quiet});
    ASSERT_EQ(runLudo(args).exit, 0);
    EXPECT_EQ(slurp(said), slurp(quiet)) << "the announcer changed the record";

    // What the record shows: rolls, pieces sent home, and the win screens in the order shown.
    int rolls = 0, captures = 0;
    std::vector<std::string> finished;
    nlohmann::json last;
    for (const std::string& line : linesOf(slurp(said))) {
        const nlohmann::json j = nlohmann::json::parse(line);
        if (!j.contains("op") || !j["state"].contains("steps")) continue;
        if (j["op"] == "DiceRoll") ++rolls;
        // A capture is a piece whose steps fall from above zero to exactly zero between
        // consecutive states: 12 then 0 counts one, 0 then 0 none. A "start" line is not compared,
        // so pieces set back to zero there are not counted, and the first state has no
        // predecessor.
        if (j["op"] != "start" && last.is_object())
            for (auto& [piece, steps] : j["state"]["steps"].items())
                captures += last["steps"][piece].get<int>() > 0 && steps.get<int>() == 0;
        // A win screen can still be listed in later states, so a name is added only at its first
        // sighting; this keeps the order in which they appeared.
        for (const auto& c : j["state"]["winScreens"])
            if (std::find(finished.begin(), finished.end(), c) == finished.end())
                finished.push_back(c);
        last = j["state"];
    }
    // Without a capture in the record, the comparison of captures below could pass as 0 == 0.
    ASSERT_GT(captures, 0) << "this seed has captures to say";
    // Four players give three win screens; this also guards the indexing of finished[0] to
    // finished[2] below.
    ASSERT_EQ(finished.size(), 3u);

    const std::vector<std::string> lines = linesOf(o.out);
    int rolled = 0, captured = 0;
    for (const std::string& l : lines) {
        // Either wording counts, and the || makes a line add at most one.
        rolled += has(l, " rolled ") || l.rfind("Rolled ", 0) == 0;
        captured += has(l, " captured ") && has(l, " goes back to base.");
    }
    EXPECT_EQ(rolled, rolls);
    EXPECT_EQ(captured, captures);
    // The autoplay's own closing line comes after the announcer's last sentence.
    ASSERT_GE(lines.size(), 2u);
    // Lowers everything after the first letter, so "RED" becomes "Red"; the cast is needed because
    // tolower is undefined for negative char values.
    auto word = [](std::string w) {
        for (size_t k = 1; k < w.size(); ++k)
            w[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(w[k])));
        return w;
    };
    // The text stops after "4th " because the record's win screens name only three places, so only
    // the start of the line is compared.
    const std::string expected = "Game completed: 1st " + word(finished[0]) + ", 2nd " +
                                 word(finished[1]) + ", 3rd " + word(finished[2]) + ", 4th ";
    EXPECT_EQ(lines[lines.size() - 2].rfind(expected, 0), 0u) << lines[lines.size() - 2];
    std::remove(said.c_str());
    std::remove(quiet.c_str());
}

TEST(AnnounceRun, AReplaySaysTheSameSentences) {
    const std::string record = tempPath("replayed.jsonl");
    const Outcome played =
        runLudo({"--headless", "--players", "2", "--seed", "4", "--autoplay", "--max-seconds",
                 "20000", "--quiet", "--announce", "--record", record});
    ASSERT_EQ(played.exit, 0) << played.err;
    const Outcome replayed = runLudo({"--replay", record, "--announce"});
    ASSERT_EQ(replayed.exit, 0) << replayed.err;
    std::vector<std::string> a = linesOf(played.out), b = linesOf(replayed.out);
    // Keeps two nearly empty outputs from passing as equal.
    ASSERT_GT(a.size(), 10u);
    // Each run ends with its own verdict line.
    a.pop_back();
    b.pop_back();
    EXPECT_EQ(a, b);
    std::remove(record.c_str());
}

} // namespace
} // namespace ludo::test
