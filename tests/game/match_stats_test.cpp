// The fair-die statistics of `--stats`: the test itself, and what a run of matches prints.
#include "app/match_stats.h"
#include "ludo_process.h"
#include "platform/engine/random.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace ludo::test {
namespace {

TEST(MatchStats, TheFairDieTailAgreesWithTheChiSquareTable) {
    // Critical values of chi-square with five degrees of freedom.
    const std::pair<double, double> table[] = {
        {0, 1}, {4.3515, 0.5}, {11.0705, 0.05}, {15.0863, 0.01}, {20.515, 0.001}};
    for (const auto& [x, p] : table)
        EXPECT_NEAR(fairDieTail(x), p, p * 1e-3) << "chi-square " << x;
}

TEST(MatchStats, ALoadedDieFailsTheTestAndTheGamesDieDoesNot) {
    const ChiSquare even = fairDieTest({100, 100, 100, 100, 100, 100});
    EXPECT_EQ(even.statistic, 0);
    EXPECT_EQ(even.p, 1);
    // A die that shows a six half again as often as any other face.
    const ChiSquare loaded = fairDieTest({90, 90, 90, 90, 90, 150});
    EXPECT_NEAR(loaded.statistic, 30, 1e-9);
    EXPECT_LT(loaded.p, 0.001);
    // The game's own draws, as a roll makes them.
    engine::Random dice(20261225);
    std::array<uint64_t, 6> faces{};
    for (int k = 0; k < 60000; ++k)
        ++faces[static_cast<size_t>(dice.range(1, 7) - 1)];
    EXPECT_GT(fairDieTest(faces).p, 0.001);
}

TEST(MatchStats, StatsPrintTheRecordedRollsWinsAndMatchLengths) {
    const std::string record =
        ::testing::TempDir() + "ludo-stats-" + std::to_string(::getpid()) + ".jsonl";
    const Outcome r =
        runLudo({"--headless", "--quiet", "--autoplay", "--games", "3", "--players", "3", "--seed",
                 "2", "--stats", "--max-seconds", "20000", "--record", record});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The faces of the record's rolls, and how many there were.
    std::array<uint64_t, 6> faces{};
    uint64_t rolls = 0;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("op", "") != "DiceRoll") continue;
        ++faces[j["state"]["dice"].get<size_t>() - 1];
        ++rolls;
    }
    std::remove(record.c_str());
    ASSERT_GT(rolls, 0u);
    std::string want = "faces:";
    for (size_t k = 0; k < 6; ++k)
        want += " " + std::to_string(k + 1) + ": " + std::to_string(faces[k]);
    EXPECT_NE(r.out.find(want + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stats: 3 matches, " + std::to_string(rolls) + " rolls\n"),
              std::string::npos)
        << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("p = ([0-9.e+-]+)"))) << r.out;
    EXPECT_NEAR(std::stod(m[1]), fairDieTest(faces).p, 1e-3);
    // Three seats, one winner a match.
    ASSERT_TRUE(std::regex_search(
        r.out, m,
        std::regex("wins \\(first to finish\\): RED ([0-9.]+)% BLUE ([0-9.]+)% YELLOW "
                   "([0-9.]+)%\n")))
        << r.out;
    double shares = 0;
    for (int k = 1; k <= 3; ++k) {
        const double share = std::stod(m[k]);
        EXPECT_NEAR(std::remainder(share * 3, 100), 0, 0.2) << "a whole number of 3 matches";
        shares += share;
    }
    EXPECT_NEAR(shares, 100, 0.2);
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("mean match length: ([0-9.]+) rolls")));
    EXPECT_NEAR(std::stod(m[1]), static_cast<double>(rolls) / 3, 0.05);

    const Outcome alone = runLudo({"--headless", "--stats", "--max-seconds", "1"});
    EXPECT_EQ(alone.exit, 2);
    EXPECT_NE(alone.err.find("--stats needs --headless and --autoplay"), std::string::npos);
}

} // namespace
} // namespace ludo::test
