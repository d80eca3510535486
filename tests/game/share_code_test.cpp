// A match as a short code: the code of a record plays the same operations and states again,
// in the same order, and a damaged or foreign code is refused in one line.
#include "app/autoplay.h"
#include "app/loop.h"
#include "app/match_record.h"
#include "app/options.h"
#include "app/run.h"
#include "app/share_code.h"
#include "app/stepper.h"

#include "harness.h"
#include "ludo_process.h"
#include "share_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ludo::test;

std::string autoplayRecord(int players, uint64_t seed, int games, const std::string& name) {
    ludo::Options o;
    o.headless = o.autoplay = o.quiet = true;
    o.players = players;
    o.seed = seed;
    o.games = games;
    o.record = ludo::test::tempPath(name);
    EXPECT_EQ(ludo::run(o, nullptr), 0);
    return o.record;
}

// Autoplay, but like a person who does not roll the die again once the match is decided.
struct Person : ludo::InputSource {
    ludo::Stepper player;
    explicit Person(ludo::StepperSetup s) : player(std::move(s)) {}
    End beforeFrame(runtime::Runtime& e) override {
        const ludo::GameScript* g = e.scene() ? e.scene()->first<ludo::GameScript>() : nullptr;
        if (g && g->playerTurn == "NONE" && !g->gameCompletedScreen->showing()) return End::None;
        return player.beforeFrame(e);
    }
    std::optional<double> frameLength(runtime::Runtime& e) override {
        return player.frameLength(e);
    }
};

// A match played by that person, in this process. With `hesitate` they open the exit dialog
// and think better of it, once while a piece walks and once while the roll's wait runs.
std::string personRecord(const std::string& name, int players, uint64_t seed,
                         std::optional<double> maxSeconds, bool hesitate) {
    ludo::test::MenuEngine menu(seed);
    runtime::Runtime& e = menu.e;
    const std::string path = ludo::test::tempPath(name);
    std::ofstream out(path, std::ios::trunc);
    // The code kept while the match runs (the browser's) is the one its record gives.
    const ludo::LiveShare live(e, seed, true);
    int moves = 0, rolls = 0;
    const engine::Subscription exits = e.afterOperation.subscribe([&](std::string_view op) {
        if (!hesitate) return;
        if (op.ends_with("_UI") && ++moves == 6) e.pressObject("Exit Button");
        if (op == "DiceRoll" && ++rolls == 30) e.pressObject("Exit Button");
        if (op == "ExitMethod") e.pressObject("Exit Dialog/No");
    });
    {
        ludo::MatchRecorder recorder(e, {seed, LUDO_VERSION, true, 540, 960},
                                     [&](const std::string& l) { out << l << '\n'; });
        ludo::StepperSetup setup;
        setup.players = players;
        setup.autoplay = std::make_unique<ludo::Autoplay>(seed, 1);
        setup.maxSeconds = maxSeconds;
        Person person(std::move(setup));
        ludo::Loop loop(e, person);
        EXPECT_TRUE(e.loadSceneNow("Main Menu"));
        while (loop.step()) {
        }
    }
    out.close();
    EXPECT_EQ(live.code(), codeOf(path));
    const OpStates ops = opsOf(path);
    if (hesitate) {
        // The dialog came up mid-walk (between a move and the end of its walk), answered No.
        bool midWalk = false;
        for (size_t i = 1; i < ops.size(); ++i)
            midWalk =
                midWalk || (ops[i].first == "ExitMethod" && ops[i - 1].first.ends_with("_UI"));
        EXPECT_TRUE(midWalk);
        EXPECT_EQ(
            std::count_if(ops.begin(), ops.end(), [](auto& o) { return o.first == "noMethod"; }),
            2);
    } else {
        // Nobody rolled between the match's end and its dialog.
        EXPECT_EQ(ops.back().first, "GameCompletedRoutine");
        EXPECT_EQ(ops[ops.size() - 2].first, "InitializeDice");
    }
    return path;
}

TEST(ShareCode, PlaysTheSameOperationsAndStatesAsItsRecord) {
    struct Case {
        const char* what;
        std::string record;
    } cases[] = {
        {"two players, two games", autoplayRecord(2, 4, 2, "share-2.jsonl")},
        {"three players", autoplayRecord(3, 7, 1, "share-3.jsonl")},
        {"four players", autoplayRecord(4, 5, 1, "share-4.jsonl")},
        {"exit dialogs, left half played", personRecord("share-exit.jsonl", 3, 9, 150, true)},
        {"no roll after the end", personRecord("share-end.jsonl", 2, 4, std::nullopt, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string code = codeOf(c.record);
        const OpStates want = opsOf(c.record);
        ASSERT_GT(want.size(), 100u);
        EXPECT_EQ(firstDifference(want, opsOf(playCode(code, "share-again.jsonl"))), "");
    }
    EXPECT_LT(codeOf(cases[2].record).size(), 600u) << "a few hundred characters for four";
}

TEST(ShareCode, RefusesADamagedOrForeignCodeInOneLine) {
    const std::string code = codeOf(autoplayRecord(2, 1, 1, "share-good.jsonl"));
    ASSERT_GT(code.size(), 20u);
    std::string flipped = code;
    flipped[code.size() / 2] = flipped[code.size() / 2] == 'A' ? 'B' : 'A';
    std::string version = code; // the version byte is the first six bits and two more
    version[0] = 'B';
    struct Case {
        std::string code;
        const char* says;
    } cases[] = {
        {flipped, "is damaged"},
        {code.substr(0, code.size() - 3), "is damaged"},
        {version, "is a code of version"},
        {"this is not a code!", "is not a match code"},
        {"AQ", "too short"},
        // Well formed, but asks the menu for the exit dialog's Yes.
        {ludo::encodeShareCode({1, true, {{0, 6}, {0, ludo::kEndOfMatch}}}),
         "does not fit this game: decision 1 (yesMethod) never became possible"},
        // Three players, then an end that the match never reaches, or a move that never
        // comes (a code of another game): the run ends instead of idling.
        {ludo::encodeShareCode({1, true, {{0, 1}, {1000000, ludo::kEndOfMatch}}}),
         "does not fit this game: the match stopped before its end"},
        {ludo::encodeShareCode({1, true, {{0, 1}, {1000000, 10}, {0, ludo::kEndOfMatch}}}),
         "does not fit this game: the match stopped before decision 2 (redPlayerI_UI)"},
    };
    for (const Case& c : cases) {
        const ludo::test::Outcome r =
            ludo::test::runLudo({"--headless", "--match", c.code, "--max-seconds", "10000"});
        EXPECT_EQ(r.exit, 2) << c.code;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(ShareCode, SharePrintsTheCodeAndItsLink) {
    const std::string record = autoplayRecord(3, 2, 1, "share-print.jsonl");
    const ludo::test::Outcome r = ludo::test::runLudo({"--share", record});
    EXPECT_EQ(r.exit, 0) << r.err;
    const std::string code = codeOf(record);
    EXPECT_EQ(r.out, code + "\nindex.html#match=" + code + "\n");
    // Its text is URL-safe as it is.
    EXPECT_EQ(
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
}

} // namespace
