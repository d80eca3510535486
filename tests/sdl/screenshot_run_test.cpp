// A screenshot run steps the same frames as a headless run, so with the same seed it plays
// the same match: the picture at --at shows the state the headless record has then.
#include "../game/harness.h"
#include "app/options.h"
#include "app/run.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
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

} // namespace
