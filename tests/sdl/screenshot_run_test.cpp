// A screenshot run steps the same frames as a headless run, so with the same seed it plays
// the same match: the picture at --at shows the state the headless record has then.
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

// The record's lines that carry a game time up to `until`, in order.
std::vector<std::string> linesUpTo(const std::string& path, double until) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        const nlohmann::json j = nlohmann::json::parse(l);
        if (j.contains("t") && j["t"].get<double>() <= until) lines.push_back(l);
    }
    return lines;
}

TEST(ScreenshotRun, RecordsTheSameMatchAsAHeadlessRunUpToItsMoment) {
    sdl::test::useOffscreenVideo();
    ludo::Options o;
    o.autoplay = o.quiet = true;
    o.players = 4;
    o.seed = 3;
    o.headless = true;
    o.record = ludo::test::tempPath("headless.jsonl");
    ASSERT_EQ(ludo::run(o, nullptr), 0);
    const std::string headless = o.record;

    o.headless = false;
    o.screenshot = ludo::test::tempPath("shot.png");
    o.at = 30;
    o.record = ludo::test::tempPath("shot.jsonl");
    ASSERT_EQ(ludo::run(o, nullptr), 0);

    const std::vector<std::string> expected = linesUpTo(headless, 30);
    ASSERT_GT(expected.size(), 10u) << "the match has begun by then";
    EXPECT_EQ(linesUpTo(o.record, 30), expected);
}

// The record's operation and input lines (not the frame lengths) up to `until`.
std::vector<std::string> eventsUpTo(const std::string& path, double until) {
    std::vector<std::string> lines = linesUpTo(path, until);
    std::erase_if(lines, [](const std::string& l) { return l.rfind("{\"dt\":", 0) == 0; });
    return lines;
}

// Autoplay in a window runs the headless frames, paced by the real clock: the same seed
// gives the same match as a headless run, whatever the machine's speed.
TEST(WindowRun, AutoplayPlaysTheHeadlessMatch) {
    sdl::test::useOffscreenVideo();
    ludo::Options o;
    o.autoplay = o.quiet = true;
    o.players = 4;
    o.seed = 3;
    o.headless = true;
    o.maxSeconds = 3;
    o.record = ludo::test::tempPath("headless-3s.jsonl");
    ASSERT_EQ(ludo::run(o, nullptr), 0);
    const std::string headless = o.record;

    o.headless = false;
    o.record = ludo::test::tempPath("window-3s.jsonl");
    ASSERT_EQ(ludo::run(o, nullptr), 0); // three seconds of real time
    const std::vector<std::string> expected = eventsUpTo(headless, 3);
    ASSERT_GT(expected.size(), 8u) << "rolls and an advert by then";
    EXPECT_EQ(eventsUpTo(o.record, 3), expected);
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
    o.maxSeconds.reset();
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
