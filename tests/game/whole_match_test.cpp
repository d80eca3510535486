// Seeded autoplay matches from the menu to the game-completed dialog, checked line by
// line against the rules through their match record.
#include "app/options.h"
#include "app/record_check.h"
#include "app/run.h"

#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int exitCode;
    std::string problem;
    int lines = 0, completed = 0, captures = 0, houseEntries = 0;
    // "Play again" answers, and those whose interstitial was ready (its notification line)
    // before the new board's first roll.
    int playAgains = 0, adsBeforeFirstRoll = 0;
};

Outcome play(int players, uint64_t seed, int games = 1) {
    ludo::Options o;
    o.headless = true;
    o.players = players;
    o.seed = seed;
    o.autoplay = true;
    o.games = games;
    o.maxSeconds = 3000.0 * games; // a four-player match takes about 1000 s
    o.quiet = true;
    o.record = ludo::test::tempPath("match-") + std::to_string(players) + "-" +
               std::to_string(seed) + ".jsonl";
    Outcome out{ludo::run(o, nullptr), {}};
    std::ifstream in(o.record);
    std::string text;
    std::getline(in, text); // header
    const auto header = nlohmann::json::parse(text);
    EXPECT_EQ(header["seed"], seed);
    ludo::RecordChecker check;
    bool awaitingAd = false;
    while (std::getline(in, text)) {
        ++out.lines;
        const nlohmann::json line = nlohmann::json::parse(text);
        const std::string op = line.value("op", "");
        if (op == "yesGameCompleted") {
            ++out.playAgains;
            awaitingAd = true;
        } else if (awaitingAd && op == "onInterstitialAdReadyEvent") {
            ++out.adsBeforeFirstRoll;
            awaitingAd = false;
        } else if (op == "DiceRoll") {
            awaitingAd = false;
        }
        check.add(line);
    }
    out.problem = check.problem();
    out.completed = check.matchesCompleted();
    out.captures = check.captures();
    out.houseEntries = check.houseEntries();
    std::remove(o.record.c_str());
    return out;
}

TEST(WholeMatch, SeededAutoplayMatchesKeepEveryRuleToTheEnd) {
    int captures = 0;
    for (int players : {2, 3, 4}) {
        for (uint64_t seed : {1u, 7u, 23u, 99u}) {
            SCOPED_TRACE("players " + std::to_string(players) + " seed " + std::to_string(seed));
            Outcome o = play(players, seed);
            EXPECT_EQ(o.exitCode, 0);
            EXPECT_EQ(o.problem, "");
            EXPECT_EQ(o.completed, 1) << "the game-completed dialog showed";
            // Every colour but the last needs all four pieces home.
            EXPECT_GE(o.houseEntries, 4 * (players - 1));
            captures += o.captures;
        }
    }
    EXPECT_GT(captures, 0) << "twelve matches without a single capture";
}

// The advert asked for by "Play again" was fetched ahead: it comes up over the change of
// board, never over the new match's first turn.
TEST(WholeMatch, PlayAgainStartsFreshMatchesWithTheSamePlayersAndItsAdvertBeforeTheFirstRoll) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE("players " + std::to_string(players));
        Outcome o = play(players, static_cast<uint64_t>(players), 3);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.problem, "");
        EXPECT_EQ(o.completed, 3);
        EXPECT_EQ(o.playAgains, 2);
        EXPECT_EQ(o.adsBeforeFirstRoll, 2);
    }
}

TEST(WholeMatch, TheSameSeedGivesTheSameMatch) {
    Outcome a = play(3, 5), b = play(3, 5);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.captures, b.captures);
}

// The checker itself must catch a broken record.
TEST(RecordChecker, CatchesAPieceThatWalksFurtherThanTheRoll) {
    ludo::RecordChecker check;
    auto state = [](int steps, int dice, const char* turn) {
        nlohmann::json s;
        s["players"] = 2;
        s["playerTurn"] = turn;
        s["dice"] = dice;
        s["borders"] = s["buttons"] = s["winScreens"] = nlohmann::json::array();
        s["currentPlayerName"] = "RED PLAYER I";
        s["currentPlayer"] = "Track 3";
        s["gameCompleted"] = false;
        for (const char* c : {"RED", "GREEN", "BLUE", "YELLOW"}) {
            s["inHouse"][c] = 0;
            for (const char* n : {"I", "II", "III", "IV"}) {
                const std::string name = std::string(c) + " PLAYER " + n;
                s["steps"][name] = name == "RED PLAYER I" ? steps : 0;
                s["recorded"][name] = "none";
            }
        }
        return s;
    };
    EXPECT_TRUE(check.add({{"op", "DiceRoll"}, {"state", state(5, 3, "RED")}}));
    EXPECT_FALSE(check.add({{"op", "redPlayerI_UI"}, {"state", state(9, 3, "GREEN")}}));
    EXPECT_EQ(check.problem(), "line 3: RED PLAYER I moved 4 on a roll of 3");
    ludo::RecordChecker seating;
    EXPECT_FALSE(seating.add({{"op", "start"}, {"state", state(0, 0, "BLUE")}}));
    EXPECT_EQ(seating.problem(), "line 2: side to move \"BLUE\" is not seated");
}

} // namespace
