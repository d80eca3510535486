// Watching a record in the window: played to its end under the viewer's controls, every
// line still checked, and nothing the viewer presses reaching the match.
#include "../game/harness.h"
#include "../game/share_helpers.h"
#include "app/options.h"
#include "app/run.h"
#include "app/share_code.h"
#include "app/watch.h"
#include "platform/sdl/window.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Plays one seeded four-player match without a person and returns the path of its record. The mode
// comes from the arguments: headless, a screenshot path, or a plain window with a time limit. A
// run that fails is reported through EXPECT, which doesn't stop the function, so the path is
// returned either way and the caller carries on.
std::string record(const std::string& name, bool headless, std::optional<double> maxSeconds,
                   const std::string& screenshot = {}) {
    ludo::Options o;
    o.autoplay = o.quiet = true;
    o.players = 4;
    o.seed = 3;
    o.headless = headless;
    o.maxSeconds = maxSeconds;
    o.screenshot = screenshot;
    o.at = 25;
    o.record = ludo::test::tempPath(name);
    EXPECT_EQ(ludo::run(o, nullptr), 0) << name;
    return o.record;
}

// The probe is the test's hand on the playback: it is given the engine, the window and the
// viewer's state, and answers by pushing keys and clicks. The probes here refer to locals of the
// test, which works because the watch call returns before those locals go out of scope.
ludo::WatchSetup setup(std::function<void(const ludo::WatchSetup::View&)> probe) {
    ludo::WatchSetup s;
    s.assetDir = LUDO_SOURCE_ASSETS;
    s.log = ludo::ConsoleLog::Mode::Quiet;
    s.probe = std::move(probe);
    return s;
}

// Jumps from one change of the board to the next, with taps and a click on the speed button
// in between that must not reach the match, and quits at the end.
struct Viewer {
    int frames = 0;
    bool sawEnd = false;
    double endTime = 0;
    void operator()(const ludo::WatchSetup::View& v) {
        ++frames;
        // Escape is pushed only once the playback says it has ended, so a watch that returns
        // without reaching the end leaves sawEnd false and the test notices.
        if (v.ended) {
            sawEnd = true;
            endTime = v.engine.time();
            v.window.pushKey("escape");
            return;
        }
        const float w = static_cast<float>(v.window.pixelWidth());
        const float h = static_cast<float>(v.window.pixelHeight());
        // The two clicks cancel out, so each call leaves the playback running again before the
        // jump below. The positions are fractions of the drawable and don't depend on the window's
        // size.
        v.window.pushClick(w * 0.5f, h * 0.5f); // pauses
        v.window.pushClick(w * 0.3f, h * 0.8f); // and plays again
        // Measured in pixels from the bottom right corner, unlike the two clicks above.
        v.window.pushClick(w - 20, h - 30);     // the speed button
        v.window.pushKey("right");
    }
};

TEST(Watch, PlaysARecordOfEveryModeToItsEnd) {
    sdl::test::useOffscreenVideo();
    // All three records are made while this array is initialised, before the first is watched. The
    // screenshot case gives no time limit.
    struct Case {
        const char* mode;
        std::string path;
    } cases[] = {
        {"headless", record("watch-headless.jsonl", true, 60)},
        {"screenshot",
         record("watch-shot.jsonl", false, std::nullopt, ludo::test::tempPath("watch-shot.png"))},
        {"window", record("watch-window.jsonl", false, 2.0)},
    };
    for (const Case& c : cases) {
        Viewer viewer;
        // std::ref is needed: std::function would otherwise hold a copy of the viewer, and sawEnd
        // and endTime would stay unset in the object checked below.
        EXPECT_EQ(ludo::watchRecord(c.path, setup(std::ref(viewer))), 0) << c.mode;
        EXPECT_TRUE(viewer.sawEnd) << c.mode;
        // Rules out a playback that counts as ended without having moved the match's clock on.
        EXPECT_GT(viewer.endTime, 1.0) << c.mode;
    }
}

TEST(Watch, PausingStopsTheFrames) {
    sdl::test::useOffscreenVideo();
    const std::string path = record("watch-pause.jsonl", true, 20);
    // The probe moves through these phases in order, at most one per call. Reaching Done requires
    // a pause that was seen, four calls with no new frame, and then a frame after the second
    // Space.
    enum { Playing, Pausing, Paused, Resumed, Done } phase = Playing;
    uint64_t heldAt = 0;
    int pausedFrames = 0;
    const int code = ludo::watchRecord(path, setup([&](const ludo::WatchSetup::View& v) {
                                           const uint64_t f = v.engine.frameCount();
                                           switch (phase) {
                                           case Playing:
                                               // Lets a few frames go by first, so the pause lands
                                               // in a match that is already moving; the key goes
                                               // out when the count is first seen above 5.
                                               if (f > 5) {
                                                   v.window.pushKey("space");
                                                   phase = Pausing;
                                               }
                                               break;
                                           case Pausing:
                                               ASSERT_TRUE(v.paused);
                                               // The reference count is taken on the call after the
                                               // key, when the pause is already in force, and not
                                               // when the key was pushed.
                                               heldAt = f;
                                               phase = Paused;
                                               break;
                                           case Paused:
                                               EXPECT_EQ(f, heldAt) << "a frame ran while paused";
                                               // The count is compared before this test on each
                                               // call, so four paused calls are checked, the fourth
                                               // included, before Space is pushed again.
                                               if (++pausedFrames == 4) {
                                                   v.window.pushKey("space");
                                                   v.window.pushKey("8");
                                                   phase = Resumed;
                                               }
                                               break;
                                           case Resumed:
                                               // One frame past the held count is enough to show
                                               // that the match moves again. If none comes, the
                                               // phase stays Resumed and the check after the
                                               // playback fails.
                                               if (f > heldAt) phase = Done;
                                               break;
                                           case Done:
                                               if (v.ended)
                                                   v.window.pushKey("escape");
                                               else
                                                   v.window.pushKey("right");
                                               break;
                                           }
                                       }));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(phase, Done) << "the match went on after the second Space";
}

TEST(Watch, ALineThatDiffersStopsThePlaybackAndIsNamed) {
    sdl::test::useOffscreenVideo();
    const std::string path = record("watch-changed.jsonl", true, 30);
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
    }
    // Begins at the middle, so that many good lines are played before the changed one, then takes
    // the first dice roll from there on. The loop has no end check: the record must hold a
    // DiceRoll line in its second half.
    size_t victim = lines.size() / 2;
    while (lines[victim].find("\"op\":\"DiceRoll\"") == std::string::npos)
        ++victim;
    // The searched text is 7 characters long, so this is the index of the first character after
    // the colon, which must be the digit itself.
    const size_t at = lines[victim].find("\"dice\":") + 7;
    // Always a real change, and always a valid die: 1 becomes 2, and anything else, such as 5,
    // becomes 1. The line keeps its length and still parses, so the playback has to find the
    // difference in the value.
    lines[victim][at] = lines[victim][at] == '1' ? '2' : '1';
    {
        // The block closes the file, which flushes it, before the playback reads the same path.
        std::ofstream out(path, std::ios::trunc);
        for (auto& l : lines)
            out << l << '\n';
    }
    std::string shown;
    uint64_t stoppedAt = 0;
    testing::internal::CaptureStderr();
    const int code = ludo::watchRecord(path, setup([&](const ludo::WatchSetup::View& v) {
                                           // Three stages: jump ahead until a difference is
                                           // reported, then note its text and the frame count and
                                           // press once more, then check that this press ran no
                                           // frame and leave.
                                           if (v.difference.empty())
                                               return v.window.pushKey("right");
                                           if (shown.empty()) {
                                               shown = v.difference;
                                               stoppedAt = v.engine.frameCount();
                                               return v.window.pushKey(
                                                   "right"); // nothing runs past a difference
                                           }
                                           EXPECT_EQ(v.engine.frameCount(), stoppedAt);
                                           v.window.pushKey("escape");
                                       }));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    const std::string named = "line " + std::to_string(victim + 1) + " differs";
    EXPECT_NE(shown.find(named), std::string::npos) << shown;
    EXPECT_NE(err.find(named), std::string::npos) << err;
}

// A window's records make codes too, and a code is watched in the window to its end.
TEST(Watch, ShareCodesOfWindowRecordsPlayTheirMatchAgain) {
    sdl::test::useOffscreenVideo();
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(players);
        ludo::Options o;
        o.autoplay = o.quiet = true;
        o.players = players;
        o.seed = static_cast<uint64_t>(players);
        o.maxSeconds = 1.5;
        o.record = ludo::test::tempPath("share-window.jsonl");
        ASSERT_EQ(ludo::run(o, nullptr), 0);
        const ludo::test::OpStates want = ludo::test::opsOf(o.record);
        // Without this, two nearly empty records would compare equal and prove nothing.
        ASSERT_GT(want.size(), 3u) << "the match had started";
        const std::string code = ludo::test::codeOf(o.record);
        // An empty string means that no operation differs between the recorded match and the one
        // played from its code.
        EXPECT_EQ(ludo::test::firstDifference(
                      want, ludo::test::opsOf(ludo::test::playCode(code, "share-w2.jsonl"))),
                  "");
    }
    const std::string code = ludo::test::codeOf(record("share-whole.jsonl", true, 60));
    std::string why;
    // Decoding can fail, so the result is asserted before it is dereferenced, with the reason in
    // the failure text.
    const std::optional<ludo::ShareCode> decoded = ludo::decodeShareCode(code, &why);
    ASSERT_TRUE(decoded) << why;
    bool sawEnd = false;
    EXPECT_EQ(ludo::watchCode(*decoded, setup([&](const ludo::WatchSetup::View& v) {
                  // Kept true once set, so later calls can't clear it. The same flag picks the
                  // key: jump on until the end, then quit.
                  sawEnd = sawEnd || v.ended;
                  v.window.pushKey(v.ended ? "escape" : "right");
              })),
              0);
    EXPECT_TRUE(sawEnd);
}

TEST(Watch, OnlyWithAWindow) {
    // Writable arrays, because argv is an array of char* and string literals are const.
    char a0[] = "ludo", a1[] = "--replay", a2[] = "r.jsonl", a3[] = "--watch", a4[] = "--headless";
    char* argv[] = {a0, a1, a2, a3, a4};
    // Starts at 0, so the 2 expected below can only have been set by parseOptions.
    int code = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ludo::parseOptions(5, argv, code));
    EXPECT_EQ(code, 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not with --headless"),
              std::string::npos);
}

} // namespace
