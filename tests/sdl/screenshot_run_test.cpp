// Every mode steps the headless frames, so with the same seed it plays the same match: a
// picture at --at shows the state the headless record has then, a window the same match.
#include "../game/harness.h"
#include "app/options.h"
#include "app/run.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The record up to its last line with a game time at or before `until`: the header, the
// inputs, the frame lengths and the operations, in order.
std::vector<std::string> linesUpTo(const std::string& path, double until) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    size_t end = 0;
    for (std::string l; std::getline(in, l);) {
        const nlohmann::json j = nlohmann::json::parse(l);
        if (j.contains("t") && j["t"].get<double>() > until) break;
        lines.push_back(l);
        if (j.contains("t")) end = lines.size();
    }
    lines.resize(end);
    return lines;
}

// A screenshot run and a window with autoplay step the headless frames (the window once the
// real clock reaches each), so with the same seed their records match the headless one up
// to the moment asked for, frame lengths included.
TEST(OneLoop, EveryModeRecordsTheHeadlessMatch) {
    sdl::test::useOffscreenVideo();
    struct Case {
        const char* mode;
        bool screenshot;
        double maxSeconds;
        double until;
    } cases[] = {
        {"a screenshot at 30 s", true, 60, 30},
        {"a window for 3 s of real time", false, 3.0, 3},
    };
    for (const Case& c : cases) {
        ludo::Options o;
        o.autoplay = o.quiet = true;
        o.players = 4;
        o.seed = 3;
        o.maxSeconds = c.maxSeconds;
        o.headless = true;
        o.record = ludo::test::tempPath("headless.jsonl");
        ASSERT_EQ(ludo::run(o, nullptr), 0);
        const std::vector<std::string> expected = linesUpTo(o.record, c.until);
        ASSERT_GT(expected.size(), 8u) << "rolls and an advert by then";

        o.headless = false;
        if (c.screenshot) {
            o.screenshot = ludo::test::tempPath("shot.png");
            o.at = c.until;
        }
        o.record = ludo::test::tempPath("other.jsonl");
        ASSERT_EQ(ludo::run(o, nullptr), 0) << c.mode;
        EXPECT_EQ(linesUpTo(o.record, c.until), expected) << c.mode;
    }
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Between two headless frames nothing of the game moves, but the dice's tumble does: a
// picture inside that gap keeps the earlier frame's state and draws the tumble at --at.
TEST(ScreenshotRun, DrawsTheTumbleWhereItIsAtTheMomentAskedFor) {
    sdl::test::useOffscreenVideo();
    ludo::Options o;
    o.autoplay = o.quiet = true;
    o.players = 2;
    o.seed = 1;
    o.headless = true;
    o.maxSeconds = 20;
    o.record = ludo::test::tempPath("rolls.jsonl");
    ASSERT_EQ(ludo::run(o, nullptr), 0);
    double rollAt = -1;
    std::ifstream in(o.record);
    for (std::string l; rollAt < 0 && std::getline(in, l);) {
        const nlohmann::json j = nlohmann::json::parse(l);
        if (j.value("op", "") == "DiceRoll") rollAt = j["t"].get<double>();
    }
    ASSERT_GT(rollAt, 0);

    o.headless = false;
    struct Shot {
        double at;
        std::string png, record;
    };
    std::vector<Shot> shots;
    for (double late : {0.0, 0.25, 0.3}) {
        o.at = rollAt + late;
        o.screenshot = ludo::test::tempPath("tumble.png");
        o.record = ludo::test::tempPath("tumble.jsonl");
        ASSERT_EQ(ludo::run(o, nullptr), 0);
        shots.push_back({o.at, fileBytes(o.screenshot), fileBytes(o.record)});
    }
    for (const Shot& s : shots) {
        EXPECT_FALSE(s.png.empty());
        EXPECT_EQ(s.record, shots[0].record) << "no frame is run inside the gap, at " << s.at;
    }
    EXPECT_NE(shots[1].png, shots[0].png) << "the die has moved since it was rolled";
    EXPECT_NE(shots[2].png, shots[1].png) << "and goes on moving";
}

} // namespace
