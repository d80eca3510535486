/*
 * Runs position tweens in a small loaded world and checks what can be seen from outside: where
 * objects stand after a frame, when callbacks arrive, what is logged and what a motion listener
 * hears. The usual path is to load a scene, hand moveTo() a table of settings, step the engine by
 * a fixed frame time and read the fixture's recorded events. Expected values come from closed
 * formulas, a separately written curve, or a second world driven another way. The last tests
 * compare coast(), which advances many frames in one call, with stepping those frames singly, and
 * measure the float easing those shortcuts rely on.
 */
#include "platform/physics2d/physics2d.h"
#include "platform/tween/tween.h"

#include "tween_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using engine::Vec3;
using tween::Hash;
using tween::Path;
using tween_fixture::box;
using tween_fixture::circle;
using tween_fixture::Event;
using tween_fixture::object;
using tween_fixture::recorder;
using tween_fixture::World;

namespace {

// One frame in seconds. It has no exact binary form, so the duration checks allow a small slack,
// while tests needing an exact frame count use 1/16 instead.
constexpr double kFrame = 1 / 30.;

double dist(Vec3 a, Vec3 b) {
    return (a - b).length();
}

// A Catmull-Rom reference written in Hermite form, independent of the library's
// polynomial, with the curve's arc length measured by dense sampling in double.
class ReferenceCurve {
public:
    // Needs at least one path point, since c[1] and c[n - 2] are read. The whole curve is walked
    // once here in 40000 chords, so length() and atLength() just look up the running sums.
    ReferenceCurve(Vec3 start, const Path& pts) {
        std::vector<Vec3> c{start};
        c.insert(c.end(), pts.begin(), pts.end());
        const size_t n = c.size();
        // The spline needs a neighbour beyond either end, so the second point is mirrored through
        // the first, and likewise at the far end. With a start of 0 and a first point at x = 100
        // the extra point is at x = -100, which makes the tangent at the start (100 - -100) / 2 =
        // 100, the plain first leg.
        ctrl_.push_back(c[0] * 2 - c[1]);
        ctrl_.insert(ctrl_.end(), c.begin(), c.end());
        ctrl_.push_back(c[n - 1] * 2 - c[n - 2]);
        const int samples = 40000;
        Vec3 prev = uniform(0);
        // The zero entry gives the loop a back() to add to and gives atLength() a valid entry
        // before its first sample.
        arc_.push_back({0, 0});
        for (int k = 1; k <= samples; ++k) {
            const double u = double(k) / samples;
            const Vec3 p = uniform(u);
            arc_.push_back({u, arc_.back().second + dist(prev, p)});
            prev = p;
        }
    }
    double length() const { return arc_.back().second; }
    // The point at a fraction of the curve's length.
    Vec3 atLength(double fraction) const {
        const double s = fraction * length();
        size_t k = 1;
        while (k + 1 < arc_.size() && arc_[k].second < s)
            ++k;
        const auto [u0, s0] = arc_[k - 1];
        const auto [u1, s1] = arc_[k];
        // Two samples can have the same length where points of the path coincide; the test on s1 >
        // s0 then takes the earlier parameter instead of dividing by zero.
        return uniform(u0 + (u1 - u0) * (s1 > s0 ? (s - s0) / (s1 - s0) : 0));
    }

private:
    // Evaluates the curve with equal parameter width per segment, whatever the segment's length. A
    // start and three points give six control points and three segments, so u = 0.5 becomes 1.5:
    // segment 1, half way along. At u = 1 the index is held at the last segment and t becomes 1,
    // which is its end point.
    Vec3 uniform(double u) const {
        const size_t segs = ctrl_.size() - 3;
        const size_t i = std::min(size_t(u * double(segs)), segs - 1);
        const float t = float(u * double(segs) - double(i));
        const Vec3 p1 = ctrl_[i + 1], p2 = ctrl_[i + 2];
        // Catmull-Rom tangents: half the vector between the two neighbours of the point. This is
        // what makes adjoining segments meet with the same direction and speed.
        const Vec3 m1 = (ctrl_[i + 2] - ctrl_[i]) * 0.5f, m2 = (ctrl_[i + 3] - ctrl_[i + 1]) * 0.5f;
        const float t2 = t * t, t3 = t2 * t;
        return p1 * (2 * t3 - 3 * t2 + 1) + m1 * (t3 - 2 * t2 + t) + p2 * (3 * t2 - 2 * t3) +
               m2 * (t3 - t2);
    }
    std::vector<Vec3> ctrl_;
    std::vector<std::pair<double, double>> arc_; // (uniform parameter, length so far)
};

// One walker with a recorder, and a second object for callbacks aimed elsewhere.
nlohmann::json walkerScene() {
    return nlohmann::json::array(
        {object("Walker", {0, 0, 0}, {recorder()}), object("Other", {500, 500, 0}, {recorder()})});
}

// Game time from the request to the walker's "done", stepping frames of 1/30 s.
double measure(World& w, std::vector<tween::Value> args) {
    // Added behind the caller's settings, so args must consist of whole key and value pairs, or
    // these two would be paired wrongly. Lookup takes the first match, so an "oncomplete" already
    // in args would win and "done" would not be heard.
    args.insert(args.end(), {"oncomplete", "done"});
    const double t0 = w.engine->time();
    w.engine->tweens().moveTo(w.obj("Walker"), Hash(std::move(args)));
    // A walk whose "done" does not arrive yields -1, which fails the lower bound in
    // expectDuration() for the durations used here.
    if (w.runUntilDone(kFrame) < 0) return -1;
    return w.named("done").back().time - t0;
}

// A duration measured in whole frames: the end is seen on the first frame at or after it.
void expectDuration(double measured, double expected) {
    EXPECT_GE(measured, expected - 1e-4);
    EXPECT_LE(measured, expected + kFrame + 1e-4);
}

} // namespace

TEST(TweenTable, PairsKeysWithValuesAndFindsTheFirstMatch) {
    // The cast gives the null a GameObject pointer type, so the value is stored as that
    // alternative and not as some other kind of pointer.
    auto* none = static_cast<engine::GameObject*>(nullptr);
    // Read as pairs from the left: ("time", 2), (7, "dropped..."), ("time", 3.5), ("ref", null)
    // and a last key with no value. The pair whose key is not text goes together with its value,
    // and so does the unpaired key. Both "time" entries stay, which gives a size of 3, and find()
    // returns the earlier one.
    const tween::Hashtable h =
        Hash({"time", 2, 7, "dropped with its key", "time", 3.5f, "ref", none, "lonely"});
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(std::get<int>(*h.find("time")), 2);
    EXPECT_TRUE(std::holds_alternative<engine::GameObject*>(*h.find("ref")));
    EXPECT_EQ(h.find("lonely"), nullptr);
    EXPECT_EQ(h.find("dropped with its key"), nullptr);
}

TEST(TweenEase, EveryCurveRisesFromZeroToOneWithoutOvershoot) {
    using tween::Ease;
    const std::pair<const char*, Ease> eases[] = {{"linear", Ease::Linear},
                                                  {"easeInQuad", Ease::EaseInQuad},
                                                  {"easeOutQuad", Ease::EaseOutQuad},
                                                  {"easeInOutQuad", Ease::EaseInOutQuad},
                                                  {"easeInCubic", Ease::EaseInCubic},
                                                  {"easeOutCubic", Ease::EaseOutCubic},
                                                  {"easeInOutCubic", Ease::EaseInOutCubic},
                                                  {"easeOutExpo", Ease::EaseOutExpo}};
    for (auto [name, ease] : eases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tween::easeByName(name), ease);
        EXPECT_FLOAT_EQ(tween::evaluate(ease, 0), 0);
        float prev = 0;
        // Checks a hundred evenly spaced points, comparing neighbours, so a dip or a value above 1
        // between them shows up. Equal neighbours are allowed, because a slow stretch may round to
        // the same float.
        for (int k = 1; k <= 100; ++k) {
            const float v = tween::evaluate(ease, float(k) / 100);
            EXPECT_GE(v, prev);
            EXPECT_LE(v, 1);
            prev = v;
        }
        EXPECT_FLOAT_EQ(tween::evaluate(ease, 2), tween::evaluate(ease, 1)); // clamped
    }
    // The in-out curves are point-symmetric about the middle; the outs lead, the ins lag.
    for (Ease e : {Ease::EaseInOutQuad, Ease::EaseInOutCubic})
        for (float u : {0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(tween::evaluate(e, u) + tween::evaluate(e, 1 - u), 1, 1e-6);
    EXPECT_FLOAT_EQ(tween::evaluate(Ease::EaseInCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(tween::evaluate(Ease::EaseOutQuad, 0.5f), 0.75f);
    // This curve ends at 1 - 2^-10, about 0.99902, and not at 1. Several tests below depend on
    // that gap: a straight move closes it on its last frame, a path walk stops there.
    EXPECT_FLOAT_EQ(tween::evaluate(Ease::EaseOutExpo, 1), 1 - std::exp2(-10.f));
    // An unknown name gives an empty result rather than a default; picking a fallback and warning
    // about it happens when a move is requested.
    EXPECT_EQ(tween::easeByName("elastic"), std::nullopt);
}

TEST(TweenDuration, SpeedWinsOverTimeAndTimeAloneOrTheDefaultOtherwise) {
    struct Case {
        const char* name;
        std::vector<tween::Value> args;
        double expected;
    };
    // The first two cases give both settings in opposite orders, so the outcome cannot depend on
    // which comes first: 250 units at 125 take 2 s although time says 9. Speeds come as int and as
    // float, and 100 / 62.5 = 1.6 s. With neither setting the move takes 1 s whatever its
    // distance.
    const Case cases[] = {
        {"250 at 125", {"position", Vec3{250, 0, 0}, "speed", 125, "time", 9}, 2},
        {"125 at 125", {"position", Vec3{0, 125, 0}, "time", 0.25f, "speed", 125.f}, 1},
        {"float speed", {"position", Vec3{0, 0, 100}, "speed", 62.5f}, 1.6},
        {"time alone", {"position", Vec3{40, 30, 0}, "time", 0.5f}, 0.5},
        {"neither", {"position", Vec3{40, 30, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case starts the walker at the origin again with no events left from the
        // case before, which measure() relies on when it reads the last "done".
        World w;
        w.load("walk", walkerScene());
        expectDuration(measure(w, c.args), c.expected);
    }
}

TEST(TweenDuration, PathTimeCoversTheCurvePlusItsFirstAndLastLegs) {
    const Vec3 start{0, 0, 0};
    const Path paths[] = {
        {{100, 0, 0}, {100, 100, 0}, {0, 100, 0}},
        {{60, 0, 0}, {60, 60, 0}, {120, 60, 0}, {120, 180, 0}, {300, 180, 0}},
    };
    for (const Path& path : paths) {
        World w;
        w.load("walk", walkerScene());
        const ReferenceCurve ref(start, path);
        // Needs a path of at least two points, because the last leg is measured between the final
        // two.
        const Vec3 beforeLast = path[path.size() - 2];
        // The distance used for timing is longer than the curve itself. For the first path the
        // first and last legs are 100 units each, so at speed 50 they add 4 s to the time for the
        // curve. The "time" of 1 in the request must lose to the speed here as it does for a
        // straight move.
        const double travel =
            ref.length() + dist(start, path.front()) + dist(beforeLast, path.back());
        expectDuration(measure(w, {"path", path, "speed", 50, "time", 1}), travel / 50);
    }
}

TEST(TweenMotion, DefaultEaseOutIsFastestFirstAndLandsExactlyOnThePoint) {
    World w;
    w.load("walk", walkerScene());
    engine::GameObject& walker = w.obj("Walker");
    w.engine->tweens().moveTo(walker,
                              Hash({"position", Vec3{300, 0, 0}, "time", 1, "oncomplete", "done"}));
    EXPECT_EQ(walker.position(), (Vec3{0, 0, 0})) << "nothing moves inside the request";

    const double dt = 1 / 16.; // exact in binary: the 16th frame ends the second
    float prevX = 0, prevStep = std::numeric_limits<float>::infinity();
    // The expected place after frame k is 300 * (1 - 2^(-10k/16)), so the first frame already
    // covers about 105.5 units. The 16th is left out of the formula because the walker is then put
    // on the target itself.
    for (int k = 1; k <= 16; ++k) {
        w.engine->frame(dt);
        const float x = walker.position().x;
        if (k < 16) {
            EXPECT_NEAR(x, 300 * (1 - std::exp2(-10.0 * k / 16)), 1e-3) << k;
        }
        EXPECT_LE(x, 300.f);
        // On the curve about 0.45 units are left after frame 15, and the last frame covers them
        // all, while frame 15 itself moved about 0.25. That final step is therefore larger than
        // the one before and would fail the comparison.
        if (k < 16) { // the last frame also closes the 2^-10 the curve leaves
            EXPECT_LT(x - prevX, prevStep) << "slower every frame, frame " << k;
        }
        prevStep = x - prevX;
        prevX = x;
    }
    EXPECT_EQ(walker.position(), (Vec3{300, 0, 0}));
    ASSERT_EQ(w.named("done").size(), 1u);
    EXPECT_EQ(w.named("done")[0].pos, (Vec3{300, 0, 0}));
}

TEST(TweenMotion, PathRunsAlongTheCurveByLengthAndStopsShortOfTheLastPoint) {
    // Gaps of 20, 180, 40 and about 171 units make equal parameter steps very unequal in length,
    // so a walk paced by parameter instead of by length would miss the reference points.
    const Path path{{20, 0, 0}, {200, 0, 0}, {200, 40, 0}, {260, 200, 0}};
    const ReferenceCurve ref({0, 0, 0}, path);
    {
        SCOPED_TRACE("linear: even pace by length, however unevenly the points are spaced");
        World w;
        w.load("walk", walkerScene());
        w.engine->tweens().moveTo(w.obj("Walker"),
                                  Hash({"path", path, "time", 1, "easetype", "linear"}));
        // Compares the first 15 frames, all taken while the walk is still running. With linear
        // easing progress after frame k is k/16 of the length.
        for (int k = 1; k < 16; ++k) {
            w.engine->frame(1 / 16.);
            EXPECT_LT(dist(w.obj("Walker").position(), ref.atLength(k / 16.)), 0.05) << k;
        }
    }
    {
        SCOPED_TRACE("default ease: the end is the ease value at u = 1");
        World w;
        w.load("walk", walkerScene());
        w.engine->tweens().moveTo(w.obj("Walker"),
                                  Hash({"path", path, "time", 1, "oncomplete", "done"}));
        ASSERT_GT(w.runUntilDone(kFrame), 0);
        const Vec3 end = w.obj("Walker").position();
        // The walk ends at the eased fraction 1 - 2^-10 of the length. The curve passes through
        // all the points, so it is at least about 410 units long and the part left over is about
        // 0.4 units, well above the 0.1 asked for below.
        EXPECT_LT(dist(end, ref.atLength(1 - std::exp2(-10.0))), 0.05);
        EXPECT_GT(dist(end, path.back()), 0.1);
        EXPECT_EQ(w.named("done")[0].pos, end);
    }
}

TEST(TweenMotion, AWalkPlansItsContactsAlongShortPiecesOfItsWholeWay) {
    // Records the plan and the steps a walk reports. It leaves the contacts it is given untouched,
    // and checks as calls arrive that progress does not go backwards.
    struct Listener : engine::MotionListener {
        std::vector<Vec3> points;
        std::vector<double> progress;
        int plans = 0, steps = 0;
        double heard = 0; // the progress last handed to walked()
        void moved(engine::GameObject&, Vec3, Vec3, engine::Motion how) override {
            EXPECT_EQ(how, engine::Motion::Walked) << "a walk's steps are its plan's";
            ++steps;
        }
        void planWalk(engine::GameObject&, const std::vector<Vec3>& p,
                      const std::vector<double>& at, engine::WalkContacts&) override {
            ++plans;
            points = p, progress = at;
        }
        void walked(engine::GameObject&, engine::WalkContacts&, double at) override {
            EXPECT_GE(at, heard);
            heard = at;
        }
    };
    // Both have to finish within the ten frames of 0.1 s run below. The straight way is about 3026
    // units, some 0.5 s at this speed.
    const tween::Hashtable requests[] = {
        Hash({"position", Vec3{3000, -400, 0}, "speed", 6000}),
        Hash({"path", Path{{900, 0, 0}, {900, 900, 0}, {0, 900, 0}}, "speed", 6000}),
    };
    // Where the planned polyline must end. For the path this is its last point, although a walk
    // with the default ease halts slightly before it.
    const Vec3 ends[] = {{3000, -400, 0}, {0, 900, 0}};
    for (size_t r = 0; r < std::size(requests); ++r) {
        World w;
        engine::Scene& scene = w.load("walk", walkerScene());
        Listener listener;
        scene.setMotionListener(&listener);
        w.engine->tweens().moveTo(w.obj("Walker"), requests[r]);
        for (int i = 0; i < 10; ++i)
            w.engine->frame(0.1);
        EXPECT_EQ(w.engine->tweens().count(), 0u);
        EXPECT_EQ(listener.plans, 1) << "planned once, as the walk starts";
        EXPECT_GT(listener.steps, 0);
        ASSERT_GT(listener.points.size(), 200u);
        ASSERT_EQ(listener.progress.size(), listener.points.size());
        // Starts from the walker's own position with progress 0, so the first planned point must
        // already lie beyond the start, with a progress above 0. From there no piece may be longer
        // than 6 units, and progress must rise strictly until it is exactly 1. The straight way
        // alone needs over 500 such pieces.
        Vec3 at{0, 0, 0};
        double before = 0;
        for (size_t k = 0; k < listener.points.size(); ++k) {
            EXPECT_LE(dist(at, listener.points[k]), 6.0) << k;
            EXPECT_GT(listener.progress[k], before) << k;
            at = listener.points[k], before = listener.progress[k];
        }
        EXPECT_LT(dist(at, ends[r]), 1e-3) << "the polyline runs to the walk's end";
        EXPECT_EQ(before, 1.0);
        EXPECT_LE(listener.heard, 1.0);
    }
}

TEST(TweenCallback, RunsOnceAfterTheFinalPositionAndNeverInTheFrameOfItsRequest) {
    World w;
    w.load("walk", walkerScene());
    w.engine->tweens().moveTo(w.obj("Walker"),
                              Hash({"position", Vec3{10, 0, 0}, "time", 0, "oncomplete", "done"}));
    EXPECT_TRUE(w.events.empty()) << "a zero-length move still completes in a later frame";
    EXPECT_EQ(w.engine->tweens().count(), 1u);
    w.engine->frame(kFrame);
    ASSERT_EQ(w.named("done").size(), 1u);
    EXPECT_EQ(w.named("done")[0].pos, (Vec3{10, 0, 0}));
    EXPECT_EQ(w.engine->tweens().count(), 0u);
    // Another second of frames, to show that a finished tween does not call back again.
    for (int i = 0; i < 30; ++i)
        w.engine->frame(kFrame);
    EXPECT_EQ(w.named("done").size(), 1u);

    // A request made by a callback during a frame waits for the next frame's step.
    tween_fixture::Recorder& walker = w.script("Walker");
    // The hook stays set for the rest of the test, so it serves both the "chain" callback and the
    // routine started later. It asks for a move of zero time, which would finish in the same frame
    // if new requests were stepped at once.
    walker.requestFromOperation = [&] {
        w.engine->tweens().moveTo(
            walker.owner(), Hash({"position", Vec3{20, 0, 0}, "time", 0, "oncomplete", "done"}));
    };
    w.engine->tweens().moveTo(
        walker.owner(), Hash({"position", Vec3{15, 0, 0}, "time", 0.1f, "oncomplete", "chain"}));
    ASSERT_GT(w.runUntilDone(kFrame, 20), 0);
    const auto chain = w.named("chain");
    ASSERT_EQ(chain.size(), 1u);
    // A request made in frame n must end in frame n + 1. The earlier "done" events are still in
    // the list, hence back().
    EXPECT_EQ(w.named("done").back().frame, chain[0].frame + 1);
    EXPECT_EQ(w.named("done").back().pos, (Vec3{20, 0, 0}));

    // So does one made earlier in the frame than the tween step (here by a routine).
    w.engine->startRoutine(walker, "request");
    ASSERT_GT(w.runUntilDone(kFrame, 20), 0);
    const auto routine = w.named("routine");
    ASSERT_EQ(routine.size(), 1u);
    EXPECT_EQ(w.named("done").back().frame, routine[0].frame + 1);
}

TEST(TweenCallback, AllMovesOfAStepComeBeforeItsCallbacksInRequestOrder) {
    World w;
    auto scene = walkerScene();
    // The watcher's recorder notes where "Other" stands at the moment it is called, which is how
    // the test can see the order of moves and callbacks inside one step.
    scene.push_back(
        object("Watcher", {0, 0, 0},
               {{{"type", "Script"}, {"class", "Recorder"}, {"fields", {{"watch", "Other"}}}}}));
    w.load("walk", scene);
    engine::GameObject* watcher = &w.obj("Watcher");
    // This tween is requested first, so its callback also comes first. If callbacks ran right
    // after their own move, the watcher would still see "Other" short of its target.
    w.engine->tweens().moveTo(w.obj("Walker"),
                              Hash({"position", Vec3{100, 0, 0}, "time", 0.5f, "oncomplete", "done",
                                    "oncompletetarget", watcher}));
    w.engine->tweens().moveTo(
        w.obj("Other"), Hash({"position", Vec3{-100, 0, 0}, "time", 0.5f, "oncomplete", "done"}));
    ASSERT_GT(w.runUntilDone(kFrame), 0);
    // One more frame lets a callback that came late be recorded, so that the comparison of frame
    // numbers would catch it.
    w.engine->frame(kFrame);
    const auto done = w.named("done");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].self, "Watcher") << "the callback goes to the named target only";
    EXPECT_EQ(done[0].watchPos, (Vec3{-100, 0, 0})) << "the later tween had already landed";
    EXPECT_EQ(done[1].self, "Other");
    EXPECT_EQ(done[0].frame, done[1].frame);
}

TEST(TweenCallback, ANewRequestReplacesTheRunningOneWithoutItsCallback) {
    World w;
    w.load("walk", walkerScene());
    engine::GameObject& walker = w.obj("Walker");
    w.engine->tweens().moveTo(
        walker, Hash({"position", Vec3{100, 0, 0}, "time", 0.2f, "oncomplete", "chain"}));
    w.engine->frame(kFrame);
    const Vec3 mid = walker.position();
    // Replaces a walk of 0.2 s after one frame. The new one takes 0.5 s and 20 more frames follow
    // it, so the first would have ended long before the check that "chain" was not heard.
    w.engine->tweens().moveTo(walker, Hash({"position", Vec3{0, 100, 0}, "time", 0.5f, "oncomplete",
                                            "done", "easetype", "linear"}));
    EXPECT_EQ(w.engine->tweens().count(), 1u);
    ASSERT_GT(w.runUntilDone(kFrame), 0);
    for (int i = 0; i < 20; ++i)
        w.engine->frame(kFrame);
    EXPECT_TRUE(w.named("chain").empty());
    ASSERT_EQ(w.named("done").size(), 1u);
    EXPECT_EQ(walker.position(), (Vec3{0, 100, 0}));
    EXPECT_GT(mid.x, 0) << "the first tween did move before it was replaced";
}

// A walk takes its storage from the walks before it (finished, replaced or dropped with the
// scene): it must move, touch and call back as the same walk on a system that never walked.
TEST(TweenReuse, AWalkAfterOthersGoesAsOnAFreshSystem) {
    // The three bodies stand on points the paths below run through, so the walks make contacts as
    // well as moves, and contacts left over from an earlier walk would show in what is heard.
    const nlohmann::json scene = nlohmann::json::array(
        {object("Walker", {0, 0, 0}, {recorder(), circle(4, true)}), object("Other", {500, 500, 0}),
         object("A", {60, 0, 0}, {box(10, 10)}), object("B", {120, 40, 0}, {box(10, 10)}),
         object("C", {40, 90, 0}, {circle(8)})});
    struct Request {
        tween::Hashtable args;
        int framesBeforeNext; // the next request replaces it after so many; 0: run to its end
    };
    // The order matters in the shared world: walks of different lengths and kinds follow one
    // another, and two are cut short by the next. Request 2 runs 8 frames and is then replaced by
    // request 3, whose trace must not contain the "chain" of the one it replaced.
    auto walks = [] {
        std::vector<Request> r;
        r.push_back({Hash({"path", Path{{60, 0, 0}, {120, 40, 0}, {40, 90, 0}}, "speed", 125,
                           "oncomplete", "done"}),
                     0});
        r.push_back({Hash({"position", Vec3{0, 0, 0}, "time", 0.7f, "oncomplete", "done"}), 0});
        r.push_back({Hash({"path", Path{{120, 40, 0}, {60, 0, 0}}, "time", 1, "easetype",
                           "easeinoutcubic", "oncomplete", "chain"}),
                     8});
        r.push_back({Hash({"path", Path{{40, 90, 0}, {60, 0, 0}, {0, 0, 0}, {120, 40, 0}}, "speed",
                           300, "easetype", "linear", "oncomplete", "done"}),
                     0});
        r.push_back({Hash({"position", Vec3{40, 90, 0}, "speed", 90}), 12});
        r.push_back({Hash({"path", Path{{0, 0, 0}, {60, 0, 0}}, "time", 0.5f}), 0});
        return r;
    };
    // Each frame's position and what was heard, from the request to the walk's end.
    struct Trace {
        std::vector<Vec3> at;
        std::vector<std::string> heard;
    };
    // Takes events from the current end of the list onwards, since the shared world keeps those of
    // all its walks. A walk that is to finish gets 300 frames, or 10 s. The text joins the event
    // and the other object's name, so an event without one ends in a space, as in "done ".
    auto run = [](World& w, const Request& r) {
        Trace t;
        const size_t seen = w.events.size();
        w.engine->tweens().moveTo(w.obj("Walker"), r.args);
        for (int i = 0; i < (r.framesBeforeNext ? r.framesBeforeNext : 300); ++i) {
            w.engine->frame(kFrame);
            t.at.push_back(w.obj("Walker").position());
        }
        for (size_t k = seen; k < w.events.size(); ++k)
            t.heard.push_back(w.events[k].what + " " + w.events[k].other);
        return t;
    };
    World shared;
    shared.load("walk", scene);
    std::vector<Request> rs = walks();
    for (size_t i = 0; i < rs.size(); ++i) {
        SCOPED_TRACE("walk " + std::to_string(i));
        // Read before the walk runs. The fresh world's walker is put at this spot, because a walk
        // starts from wherever its object stands and the traces are compared exactly.
        const Vec3 from = shared.obj("Walker").position();
        const Trace after = run(shared, rs[i]);
        World fresh;
        fresh.load("walk", scene);
        fresh.obj("Walker").setPosition(from);
        const Trace alone = run(fresh, rs[i]);
        EXPECT_EQ(after.at, alone.at);
        EXPECT_EQ(after.heard, alone.heard);
        if (i == 0) {
            EXPECT_THAT(after.heard, testing::IsSupersetOf({"touch A", "touch B", "done "}));
        }
    }
    // And after the scene is loaded again, dropping a walk half way.
    shared.engine->tweens().moveTo(shared.obj("Walker"), rs[0].args);
    shared.engine->frame(kFrame);
    shared.load("walk", scene);
    World fresh;
    fresh.load("walk", scene);
    EXPECT_EQ(run(shared, rs[0]).at, run(fresh, rs[0]).at);
}

TEST(TweenCallback, LoadingAnotherSceneMidWalkMeansNoCallbackEver) {
    World w;
    // The second scene also has a "Walker" with a recorder, so a leftover tween or callback that
    // reached an object of that name would be noticed.
    w.writeScene("elsewhere", nlohmann::json::array({object("Walker", {0, 0, 0}, {recorder()})}));
    w.load("walk", walkerScene());
    w.engine->tweens().moveTo(w.obj("Walker"), Hash({"path", Path{{100, 0, 0}, {100, 100, 0}},
                                                     "time", 0.5f, "oncomplete", "done"}));
    for (int i = 0; i < 5; ++i)
        w.engine->frame(kFrame);
    // Five frames into a walk of 15. The 60 frames that follow are 2 s, far past the time it would
    // have ended.
    w.engine->loadScene("elsewhere");
    for (int i = 0; i < 60; ++i)
        w.engine->frame(kFrame);
    EXPECT_EQ(w.engine->scene()->name(), "elsewhere");
    EXPECT_EQ(w.engine->tweens().count(), 0u);
    EXPECT_TRUE(w.named("done").empty());
    EXPECT_EQ(w.obj("Walker").position(), (Vec3{0, 0, 0}));
}

TEST(TweenRequest, UnknownEaseNameWarnsOnceAndUsesTheDefault) {
    World w;
    w.load("walk", walkerScene());
    engine::LogCapture log(w.engine->log());
    w.engine->tweens().moveTo(w.obj("Walker"), Hash({"position", Vec3{300, 0, 0}, "time", 1,
                                                     "easetype", "elastic", "oncomplete", "done"}));
    w.engine->frame(1 / 16.);
    // The position after one frame tells which curve is in use: easeOutExpo gives about 105.5,
    // whereas a linear move would be at 18.75.
    EXPECT_NEAR(w.obj("Walker").position().x, 300 * (1 - std::exp2(-10.0 / 16)), 1e-3);
    ASSERT_GT(w.runUntilDone(kFrame), 0);
    EXPECT_THAT(log.lines,
                testing::ElementsAre("tween: unknown ease type \"elastic\"; using easeOutExpo"));
}

TEST(TweenRequest, EachUnknownEaseIsNamedInItsWarningHoweverTheyAlternate) {
    World w;
    w.load("walk", walkerScene());
    engine::LogCapture log(w.engine->log());
    // No frame is run, so the warnings must come from the requests themselves. Five of the six
    // names are unknown, and a repeated one is reported again, even directly after itself.
    for (const char* ease : {"elastic", "elastic", "bounce", "elastic", "linear", "bounce"})
        w.engine->tweens().moveTo(w.obj("Walker"),
                                  Hash({"position", Vec3{300, 0, 0}, "time", 1, "easetype", ease}));
    auto line = [](const char* name) {
        return "tween: unknown ease type \"" + std::string(name) + "\"; using easeOutExpo";
    };
    EXPECT_THAT(log.lines, testing::ElementsAre(line("elastic"), line("elastic"), line("bounce"),
                                                line("elastic"), line("bounce")));
}

TEST(TweenRequest, BadValuesAreIgnoredWithAWarningAndNeverBreakTheMove) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto* none = static_cast<engine::GameObject*>(nullptr);
    // A duration of 0 stands for a move that ends on the next frame, and warnings is the exact
    // number of log lines expected.
    struct Case {
        const char* name;
        std::vector<tween::Value> args;
        double duration;
        Vec3 end;
        size_t warnings;
    };
    const Vec3 p{60, 80, 0}, home{0, 0, 0};
    // A bad speed falls back to the time, and a bad or absent time to 1 s. Where a position or
    // path is bad and nothing else says where to go, a second warning is expected and the walker
    // stays at home for the time given; with an empty path but a good position there is one
    // warning and the move goes ahead. Going to the place it already stands on is a valid request
    // and gives no warning.
    const Case cases[] = {
        {"NaN speed", {"position", p, "speed", nan, "time", 0.5f}, 0.5, p, 1},
        {"negative speed", {"position", p, "speed", -5}, 1, p, 1},
        {"zero speed", {"position", p, "speed", 0, "time", 0.5f}, 0.5, p, 1},
        {"infinite time", {"position", p, "time", inf}, 1, p, 1},
        {"negative time", {"position", p, "time", -2}, 1, p, 1},
        {"speed as text", {"position", p, "speed", "fast"}, 1, p, 1},
        {"position as text", {"position", "there", "time", 0.5f}, 0.5, home, 2},
        {"NaN position", {"position", Vec3{nan, 0, 0}, "time", 0.5f}, 0.5, home, 2},
        {"empty path", {"path", Path{}, "time", 0.5f}, 0.5, home, 2},
        {"empty path, good position", {"path", Path{}, "position", p, "time", 0.5f}, 0.5, p, 1},
        {"zero distance", {"position", home, "speed", 100}, 0, home, 0},
        {"ease as number", {"position", p, "easetype", 3, "time", 0.5f}, 0.5, p, 1},
        {"loop requested", {"position", p, "looptype", "pingPong", "time", 0.5f}, 0.5, p, 1},
        {"null target", {"position", p, "time", 0.5f, "oncompletetarget", none}, 0.5, p, 1},
        {"target as text", {"position", p, "time", 0.5f, "oncompletetarget", "Other"}, 0.5, p, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.load("walk", walkerScene());
        engine::LogCapture log(w.engine->log());
        const double measured = measure(w, c.args);
        if (c.duration == 0)
            EXPECT_NEAR(measured, kFrame, 1e-6) << "ends on the next frame";
        else
            expectDuration(measured, c.duration);
        // Exact equality, because a straight move ends on its target and not at the last eased
        // value.
        EXPECT_EQ(w.obj("Walker").position(), c.end);
        EXPECT_EQ(w.named("done").back().self, "Walker");
        EXPECT_EQ(log.lines.size(), c.warnings) << testing::PrintToString(log.lines);
    }
}

// A request made typed goes as the table holding the same settings: the same position every
// frame, the same warnings in the same order, the same callback to the same object.
TEST(TweenRequest, ATypedRequestGoesAsItsTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The typed requests hold the addresses of these paths, so both must outlive every use of the
    // cases built below.
    const Path walk{{60, 0, 0}, {120, 40, 0}, {40, 90, 0}}, empty;
    struct Case {
        const char* name;
        std::vector<tween::Value> table;
        tween::Move typed;
    };
    // `other` stands for the scene's second object, filled in per world.
    auto cases = [&](engine::GameObject* other) {
        auto* none = static_cast<engine::GameObject*>(nullptr);
        return std::vector<Case>{
            {"a walk",
             {"path", walk, "speed", 125, "easetype", "elastic", "looptype", "none", "oncomplete",
              "done"},
             {.path = &walk,
              .speed = 125,
              .easetype = "elastic",
              .looptype = "none",
              .oncomplete = "done"}},
            {"a straight move called back elsewhere",
             {"position", Vec3{30, -40, 0}, "time", 0.5f, "easetype", "linear", "oncomplete",
              "done", "oncompletetarget", other},
             {.position = Vec3{30, -40, 0},
              .time = 0.5f,
              .easetype = "linear",
              .oncomplete = "done",
              .oncompletetarget = other}},
            {"every value bad",
             {"path", empty, "position", Vec3{nan, 0, 0}, "speed", -5, "time", 0.7f, "easetype",
              "bounce", "looptype", "pingPong", "oncomplete", "done", "oncompletetarget", none},
             {.path = &empty,
              .position = Vec3{nan, 0, 0},
              .speed = -5,
              .time = 0.7f,
              .easetype = "bounce",
              .looptype = "pingPong",
              .oncomplete = "done",
              .oncompletetarget = none}},
        };
    };
    struct Trace {
        std::vector<Vec3> at;
        std::vector<std::string> log, done;
    };
    // Runs one case in a world of its own and differs between the two forms in nothing but the
    // moveTo() call. The 120 frames are 4 s, enough for the longest case, the walk at speed 125
    // that takes over 3 s.
    auto run = [&](size_t k, bool typed) {
        World w;
        w.load("walk", walkerScene());
        engine::LogCapture log(w.engine->log());
        const Case c = cases(&w.obj("Other"))[k];
        if (typed)
            w.engine->tweens().moveTo(w.obj("Walker"), c.typed);
        else
            w.engine->tweens().moveTo(w.obj("Walker"), Hash(c.table));
        Trace t;
        for (int i = 0; i < 120; ++i) {
            w.engine->frame(kFrame);
            t.at.push_back(w.obj("Walker").position());
        }
        t.log = log.lines;
        for (const Event& e : w.named("done"))
            t.done.push_back(e.self);
        return t;
    };
    for (size_t k = 0; k < cases(nullptr).size(); ++k) {
        SCOPED_TRACE(cases(nullptr)[k].name);
        const Trace table = run(k, false), typed = run(k, true);
        // Positions are compared exactly and frame by frame, so even a rounding difference between
        // the two ways in would fail.
        EXPECT_EQ(typed.at, table.at);
        EXPECT_EQ(typed.log, table.log);
        EXPECT_EQ(typed.done, table.done);
        EXPECT_EQ(table.done.size(), 1u);
    }
    // Six values are bad: path, position, speed, ease, loop type and target. The seventh line is
    // the one for a request left with nowhere to go, as in the table of bad values above.
    EXPECT_EQ(run(2, true).log.size(), 7u) << "each bad value named once";
}

TEST(TweenCoast, CoastedFramesLeaveEveryObjectWhereSteppedOnesDo) {
    // The frame hook hears every frame as it starts. A carrier and a rider on it: the rider's walk
    // is in world positions, so a frame that moves the carrier after the rider carries the rider on
    // with it.
    const nlohmann::json scene =
        nlohmann::json::array({object("Carrier", {0, 0, 0}, {recorder()}),
                               {{"name", "Rider"}, {"parent", "Carrier"}, {"position", {10, 0, 0}}},
                               object("Other", {-50, 0, 0})});
    const tween::Hashtable carry =
        Hash({"position", Vec3{300, 40, 0}, "time", 2, "oncomplete", "done", "easetype", "linear"});
    const tween::Hashtable ride = Hash({"path", Path{{10, 90, 0}, {70, 120, 0}}, "time", 1.5f});
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const tween::Hashtable*>> requests;
        bool coasts;       // once every walk has stepped
        // A lone walk can coast straight from its request, whereas two walks must both have
        // stepped first. When parent and child both walk, coasting is not expected in either
        // order, because the child's world position depends on which of the two moves first.
        bool coastsAtOnce; // from the requests, before any walk has stepped
    } cases[] = {
        {"one walk", {{"Carrier", &carry}}, true, true},
        {"two walks", {{"Carrier", &carry}, {"Other", &ride}}, true, false},
        {"the carrier, then the rider",
         {{"Carrier", &carry}, {"Carrier/Rider", &ride}},
         false,
         false},
        {"the rider, then the carrier",
         {{"Carrier/Rider", &ride}, {"Carrier", &carry}},
         false,
         false},
    };
    // Heard or not: the runtime counts unheard frames at once. A walk alone is planned where
    // it starts to coast, as its first step would plan it.
    for (const auto& c : cases)
        for (bool hooked : {true, false})
            for (bool stepFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (hooked ? ", heard" : ", unheard") +
                             (stepFirst ? ", stepped first" : ", coasted at once"));
                World stepped, coasted;
                // What the frame hook sees of the engine as each frame starts.
                std::vector<std::pair<uint64_t, double>> heard[2];
                // Declared after the worlds and the vectors, so the subscriptions are destroyed
                // before the engines they belong to and the vectors their lambdas write into.
                std::vector<engine::Subscription> hooks;
                for (World* w : {&stepped, &coasted}) {
                    // Index 1 is the coasted world and index 0 the stepped one. Without hooks both
                    // lists stay empty and the comparison of them holds trivially.
                    auto& seen = heard[w == &coasted];
                    runtime::Runtime& e = *w->engine;
                    if (hooked)
                        hooks.push_back(e.onFrame.subscribe(
                            [&seen, &e](double) { seen.emplace_back(e.frameCount(), e.time()); }));
                    w->load("walk", scene);
                    for (const auto& [path, args] : c.requests)
                        w->engine->tweens().moveTo(w->obj(path), *args);
                    if (stepFirst) w->engine->frame(kFrame);
                }
                // The limit of 100 s lies far beyond any of these walks, so it is not what ends
                // the coasting. More than 10 frames counts as having coasted.
                const size_t n = coasted.engine->coast(kFrame, 100);
                EXPECT_EQ(n > 10, stepFirst ? c.coasts : c.coastsAtOnce) << n;
                // The other world steps exactly the frames that were coasted, whatever their
                // number, so the comparison also covers cases that were not expected to coast.
                for (size_t k = 0; k < n; ++k)
                    stepped.engine->frame(kFrame);
                auto same = [&] {
                    EXPECT_EQ(coasted.engine->frameCount(), stepped.engine->frameCount());
                    // Exact equality on doubles: coasting has to build up the time by the same
                    // additions as single frames, since one multiplication could round
                    // differently.
                    EXPECT_EQ(coasted.engine->time(), stepped.engine->time());
                    for (const char* path : {"Carrier", "Carrier/Rider", "Other"})
                        EXPECT_EQ(coasted.obj(path).position(), stepped.obj(path).position())
                            << path;
                    EXPECT_EQ(heard[1], heard[0]);
                };
                same();
                // Finishing both walks with ordinary frames shows that coasting also left the
                // tweens' own state right, and not just the positions.
                ASSERT_GT(coasted.runUntilDone(kFrame), 0);
                ASSERT_GT(stepped.runUntilDone(kFrame), 0);
                same();
            }
}

TEST(TweenCoast, AWalkerThatComesToCarryABodyIsSteppedFromThen) {
    // What a walker carries is swept frame by frame once something on it is followed.
    World w;
    w.load("walk", nlohmann::json::array({object("Carrier", {0, 0, 0})}));
    runtime::Runtime& e = *w.engine;
    e.tweens().moveTo(w.obj("Carrier"), Hash({"position", Vec3{300, 0, 0}, "time", 2}));
    e.frame(kFrame);
    // The limit is about 9 frames ahead, so more than 3 shows that the walk does coast while it
    // carries nothing.
    EXPECT_GT(e.coast(kFrame, e.time() + 0.3), 3u);
    e.frame(kFrame);
    // Puts a body on the carrier in the middle of its walk. Roughly a dozen of the walk's 60
    // frames have passed by the last check, so the 0 there comes from the body and not from the
    // walk having ended.
    e.scene()->create("Sensor", &w.obj("Carrier")).add<physics2d::CircleTrigger>().body = true;
    e.frame(kFrame);
    EXPECT_EQ(e.coast(kFrame, e.time() + 0.3), 0u);
}

TEST(TweenCoast, QuietFramesEndAtTheFrameThatStepsReachTheContact) {
    // A walk coasts until the frame in which step() would first see its progress reach the
    // next contact: the rule step() follows, frame by frame, is the reference. Contacts at
    // each frame's own progress and one step of a double either side of it, for every curve.
    using tween::Ease;
    // Counts the frames that neither end the tween nor reach the contact, leaving elapsed at the
    // last of them. For a linear ease over 2 s from 0, with a contact at 1, that is 59 frames: the
    // 60th reaches the duration. The frame that stops the count is not added to elapsed.
    auto stepped = [](Ease e, double& elapsed, double duration, float dt, double at, size_t most) {
        size_t k = 0;
        for (; k < most; ++k) {
            const double next = elapsed + dt;
            if (next >= duration || at <= tween::evaluate(e, float(next / duration))) break;
            elapsed = next;
        }
        return k;
    };
    // Kept as a float because the step is passed as one. Its rounding is part of every sum of
    // elapsed time, so both sides must add the same value.
    const float dt = float(kFrame);
    const double inf = std::numeric_limits<double>::infinity();
    size_t wrong = 0;
    std::string first;
    // Walks the enumerators by number with EaseOutExpo as the last, so a curve placed after it
    // would not be covered until this bound is moved.
    for (int ease = 0; ease <= int(Ease::EaseOutExpo); ++ease) {
        const Ease e = Ease(ease);
        for (double duration : {0.4, 1.3, 2.0, 4.7})
            for (double start : {0.0, double(dt), 0.25}) {
                // Contacts at -1 and 0 are reached by the first frame, so no frame is quiet. Those
                // at 1.5 and infinity lie beyond any progress, which leaves the end of the tween
                // or the cap to stop the count.
                std::vector<double> ats{-1, 0, 1, 1.5, inf};
                for (double t = start + dt; t < duration; t += dt) {
                    const double p = tween::evaluate(e, float(t / duration));
                    // A contact exactly at a frame's progress is reached in that frame, and one a
                    // single double step above it is not. An answer that is off by one frame would
                    // show at these values.
                    ats.insert(ats.end(), {std::nextafter(p, -inf), p, std::nextafter(p, inf)});
                }
                for (double at : ats)
                    for (size_t most : {size_t(3), size_t(1000)}) {
                        // Separate clocks for the reference and the library, as both advance the
                        // one they are given. They must agree to the last bit.
                        double elapsed[2] = {start, start};
                        const size_t want = stepped(e, elapsed[0], duration, dt, at, most);
                        tween::Eased eased;
                        const size_t got =
                            tween::framesShortOf(e, elapsed[1], duration, dt, at, most, eased);
                        // The eases it hands on are those of the frames they are for.
                        auto same = [&](double u, float v) {
                            return u < 0 || v == tween::evaluate(e, float(u / duration));
                        };
                        if ((got != want || elapsed[1] != elapsed[0] ||
                             !same(eased.keptAt, eased.kept) || !same(eased.stopAt, eased.stop) ||
                             (eased.stopAt >= 0 && eased.stopAt != elapsed[1] + dt)) &&
                            wrong++ == 0)
                            first = testing::PrintToString(
                                std::tuple(ease, duration, start, at, most, got, want));
                    }
            }
    }
    EXPECT_EQ(wrong, 0u) << "first (ease, duration, start, at, most, coasted, stepped): " << first;
}

TEST(TweenCoast, EveryEaseInFloatStaysCloseToItsExactCurve) {
    // Coasting passes over the frames in which the exact curve is 2^-16 short of a contact
    // without easing them: the float ease (and the platform's exp2f) must stay well inside that.
    using tween::Ease;
    // The curves in double, where rounding is tiny beside the bound checked. The second halves of
    // the in-out curves use v = 2 - 2u: at u = 0.75 v is 0.5, so the quadratic gives 1 - 0.25 / 2
    // = 0.875.
    auto exact = [](Ease e, double u) {
        const double v = 2 - 2 * u;
        switch (e) {
        case Ease::Linear:
            return u;
        case Ease::EaseInQuad:
            return u * u;
        case Ease::EaseOutQuad:
            return 1 - (1 - u) * (1 - u);
        case Ease::EaseInOutQuad:
            return u < 0.5 ? 2 * u * u : 1 - v * v / 2;
        case Ease::EaseInCubic:
            return u * u * u;
        case Ease::EaseOutCubic:
            return 1 - (1 - u) * (1 - u) * (1 - u);
        case Ease::EaseInOutCubic:
            return u < 0.5 ? 4 * u * u * u : 1 - v * v * v / 2;
        case Ease::EaseOutExpo:
            return 1 - std::exp2(-10 * u);
        }
        return u;
    };
    for (int ease = 0; ease <= int(Ease::EaseOutExpo); ++ease) {
        SCOPED_TRACE(ease);
        double worst = 0;
        // Every 997th float from 0 to 1, and 1 itself.
        for (uint32_t bits = 0; bits <= 0x3f800000u; bits = std::min(bits + 997, 0x3f800000u)) {
            float u;
            std::memcpy(&u, &bits, sizeof u);
            worst =
                std::max(worst, std::fabs(tween::evaluate(Ease(ease), u) - exact(Ease(ease), u)));
            // The min() above holds bits at this value once it is reached, so the loop condition
            // would stay true for good without the break.
            if (bits == 0x3f800000u) break;
        }
        // 2^-20 is a sixteenth of the 2^-16 margin, so the error of the float curve cannot use up
        // the distance at which frames are passed over.
        EXPECT_LT(worst, 0x1p-20);
    }
}
