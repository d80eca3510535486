// The engine on a tiny fixture scene: hierarchy, buttons, routines, scene loads.
#include "platform/engine/arena.h"
#include "platform/engine/scene.h"
#include "platform/engine/script.h"
#include "platform/runtime/runtime.h"
#include "platform/scene_data/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/cover.h"
#include "platform/ui/hit_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using runtime::Runtime;

// Records what happens to it; every operation appends its name to a shared journal.
class Probe : public engine::Script {
public:
    // One journal serves every Probe in the process, across scenes, runtimes and tests, so a test
    // that compares it whole has to clear it first or count the entries already there.
    static inline std::vector<std::string> journal;
    Probe() {
        // Each field is tied to its member by address under the name the scene file uses. The last
        // argument false lets a file leave the field out; target and others lack it, and a file
        // without target is refused with "missing required field".
        field("target", &target);
        field("others", &others);
        field("spot", &spot, false);
        field("speed", &speed, false);
        field("count", &count, false);
        field("flag", &flag, false);
        field("label", &label, false);
        // The lambda copies the pointer op, not the text. The names are string literals, so the
        // pointer still holds when the operation runs long after this constructor has returned.
        for (const char* op : {"hit", "cover", "tick"})
            operation(op, [op] { journal.emplace_back(op); });
        // Declared for the view only: it runs like the others, but afterOperation subscribers are
        // not told of it.
        viewOperation("look", [] { journal.emplace_back("look"); });
        // A press that presses: what it queues runs in the same input phase.
        operation("relay", [this] {
            // Written before the press is queued, so "relay" stands ahead of the "hit" that its
            // own press brings.
            journal.emplace_back("relay");
            runtime::of(*this).pressObject("Root/Child/Leaf");
        });
        // The two entries around loadScene show that the call returns with the old scene still in
        // place: were the script destroyed inside it, "load finished" could not follow in order.
        operation("load", [this] {
            journal.emplace_back("load");
            engine().loadScene("Second");
            journal.emplace_back("load finished");
        });
        operation("late", [this] {
            journal.emplace_back("late");
            startRoutine("wait1");
        });
        // The address of the returned entry is kept while wait2 is declared after it, so declaring
        // further routines must not move the earlier ones.
        wait1_ = &routine("wait1", 1.0f, [] { journal.emplace_back("wait1"); });
        routine("wait2", 2.0f, [] { journal.emplace_back("wait2"); });
    }
    // The scene's name goes into the entry, so a test can tell which scene started and how many
    // times.
    void start() override { journal.push_back("start " + owner().scene().name()); }
    // Looks the routine up by name at each call; a name that was never declared starts nothing and
    // adds nothing to routineCount().
    void begin(std::string_view r) { startRoutine(r); }
    // Launches wait1 by the entry its declaration returned.
    void beginHeld() { startRoutine(*wait1_); }
    const engine::RoutineEntry* wait1_ = nullptr;

    GameObject* target = nullptr;
    std::vector<GameObject*> others;
    engine::Vec3 spot;
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
};

// GoogleTest builds a new fixture for each TEST_F, so each begins with its own Runtime and a
// freshly loaded "Basic", whatever the test before did to its scene.
struct EngineFixture : ::testing::Test {
    EngineFixture() {
        runtime::RuntimeConfig c;
        // Scenes are looked for as scenes/<name>.json below this directory, so "Basic" comes from
        // engine/scenes/Basic.json among the fixtures.
        c.assetDir = std::string(LUDO_TEST_FIXTURES) + "/engine";
        e = std::make_unique<Runtime>(c);
        // Must come before the load: a scene file that names an unregistered script class is
        // rejected as a whole.
        e->registerScript("Probe", [] { return std::make_unique<Probe>(); });
        // Cleared before the load and not after it, so the tests find "start Basic" as the first
        // and only entry.
        Probe::journal.clear();
        // EXPECT rather than ASSERT, because ASSERT returns from the function and GoogleTest does
        // not allow that in a constructor. The engine's error text is printed with the failure.
        EXPECT_TRUE(e->loadSceneNow("Basic")) << e->fatalError();
    }
    // The path must name exactly one object. find() gives null both for an unknown path and for
    // one that two objects share, and the result is dereferenced unchecked.
    GameObject& at(const char* path) { return *e->scene()->find(path); }
    Probe& probe() { return *e->scene()->first<Probe>(); }
    // Owned by the fixture, so it outlives the locals of a test body: subscriptions and listeners
    // made there are destroyed before the runtime they are attached to.
    std::unique_ptr<Runtime> e;
};

TEST_F(EngineFixture, FieldsAreBoundFromTheSceneFile) {
    Probe& p = probe();
    // Compared by address: the path in the file has been resolved to the very object of the live
    // scene, not to a copy or a name.
    EXPECT_EQ(p.target, &at("Root/Child"));
    // ASSERT, because the next line indexes the vector and must not run if it is too short.
    ASSERT_EQ(p.others.size(), 2u);
    EXPECT_EQ(p.others[1], &at("Root/Child/Leaf"));
    EXPECT_EQ(p.spot, (engine::Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_EQ(p.count, 7);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.label, "hello");
    // The whole journal is compared, so this also shows that start() ran once and that binding the
    // fields triggered no operation.
    EXPECT_EQ(Probe::journal, std::vector<std::string>{"start Basic"});
}

// A component's cast to a type is learnt once per class: a base class must still find its
// subclasses, another class must not, and what is added later shows in object order.
TEST_F(EngineFixture, ComponentsByTypeFollowWhatIsAdded) {
    engine::Scene& s = *e->scene();
    // These first lookups, hits and misses alike, come before anything is added, so whatever the
    // engine remembers from them has to stay right after the add below.
    EXPECT_EQ(s.all<ui::Button>().size(), 3u);
    EXPECT_EQ(s.all<engine::Script>(), std::vector<engine::Script*>{&probe()});
    EXPECT_EQ(at("Controller").get<engine::Script>(), &probe());
    // Root is asked for a Button while it has none; the same question further down must then find
    // the new one, so this miss may not be remembered for the object.
    EXPECT_EQ(at("Root").get<ui::Button>(), nullptr);
    ui::Button& added = at("Root").add<ui::Button>();
    const std::vector<ui::Button*> buttons = s.all<ui::Button>();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0], &added) << "Root comes before Leaf in the scene";
    EXPECT_EQ(buttons[1], at("Root/Child/Leaf").get<ui::Button>());
    EXPECT_EQ(at("Root").get<ui::Button>(), &added);
    // Root now carries a component, but a Button is no Script: the lookup has to go by the
    // component's class, not by whether the object has any component.
    EXPECT_EQ(at("Root").get<engine::Script>(), nullptr);
}

TEST_F(EngineFixture, ShowingNeedsEveryAncestorActive) {
    // Three levels, so an ancestor two steps up and the direct parent can each be switched off in
    // turn.
    GameObject &root = at("Root"), &leaf = at("Root/Child/Leaf");
    EXPECT_TRUE(leaf.showing());
    root.setActive(false);
    // Switching an ancestor off leaves the object's own flag as it was. showing() is worked out
    // from the whole chain, so the leaf comes back by itself once Root is active again.
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(leaf.showing());
    root.setActive(true);
    at("Root/Child").setActive(false);
    EXPECT_FALSE(leaf.showing());
    EXPECT_TRUE(root.showing());
}

TEST_F(EngineFixture, ChildrenKeepTheirOffsetWhenTheParentMoves) {
    GameObject &root = at("Root"), &leaf = at("Root/Child/Leaf");
    root.setPosition({110, 220, 0});
    // Leaf sits 6 right of and 6 below or above Root on both axes, at (16, 26) against (10, 20),
    // so Root at (110, 220) puts it at (116, 226).
    EXPECT_EQ(leaf.position(), (engine::Vec3{116, 226, 0}));
    leaf.setPosition({0, 0, 0});
    root.setPosition({10, 20, 0});
    // Positions are in scene coordinates, and setting the leaf's own position changes its offset.
    // With Root at (110, 220) and Leaf at the origin the offset is (-110, -220); adding that to
    // (10, 20) gives (-100, -200).
    EXPECT_EQ(leaf.position(), (engine::Vec3{-100, -200, 0}));
}

// The motion listener hears every followed object that moves with the one moved, whatever the
// scene gained since the last move, even while the move is being heard.
TEST_F(EngineFixture, AMoveReachesEveryFollowedObjectThatMovesWithIt) {
    // An empty component used purely as a tag: follows() looks for it to decide whether an object
    // is heard.
    struct Mark : engine::Component {};
    struct Listener : engine::MotionListener {
        std::vector<std::string> heard;
        // The default does nothing but is callable; an empty std::function would throw when
        // moved() calls it.
        std::function<void(GameObject&)> onHeard = [](GameObject&) {};
        bool follows(const GameObject& o) override { return o.get<Mark>() != nullptr; }
        void moved(GameObject& o, engine::Vec3, engine::Vec3, engine::Motion) override {
            heard.push_back(o.path());
            // Called after the path is recorded and while the move is still being passed on, so a
            // Mark added here to an object further down must take effect within the same move.
            onHeard(o);
        }
    };
    struct Case {
        const char* what;
        std::vector<const char*> marked;
        std::vector<std::string> first, second; // heard on the first and the second move
        // Null in the rows that leave it out, which means that no object is marked during the
        // move.
        const char* markedOnHearingRoot = nullptr;
    } cases[] = {
        {"a grandchild alone", {"Root/Child/Leaf"}, {"Root/Child/Leaf"}, {"Root/Child/Leaf"}},
        {"nothing", {}, {}, {}},
        {"the root and its grandchild",
         {"Root", "Root/Child/Leaf"},
         {"Root", "Root/Child/Leaf"},
         {"Root", "Root/Child/Leaf"}},
        {"a child marked while the root's move is heard",
         {"Root"},
         {"Root", "Root/Child"},
         {"Root", "Root/Child"},
         "Root/Child"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, since the Marks of the previous one would otherwise still
        // be followed.
        ASSERT_TRUE(e->loadSceneNow("Basic"));
        Listener l;
        // The listener belongs to the scene, not to the runtime, so it is set after the load that
        // replaced the scene.
        e->scene()->setMotionListener(&l);
        for (const char* path : c.marked)
            at(path).add<Mark>();
        if (c.markedOnHearingRoot)
            l.onHeard = [&](GameObject& o) {
                // Root is heard on both moves, so Root/Child ends up with two Marks, and the
                // second move must still report it only once.
                if (o.path() == "Root") at(c.markedOnHearingRoot).add<Mark>();
            };
        GameObject& root = at("Root");
        root.setPosition({1, 2, 0});
        EXPECT_EQ(l.heard, c.first);
        l.heard.clear();
        // The first move went through setPosition and this one goes through sweepTo; both have to
        // reach the same objects.
        root.sweepTo({5, 2, 0});
        EXPECT_EQ(l.heard, c.second);
        root.sweepTo({5, 2, 0});
        // heard was not cleared after the sweep before, so being equal to c.second still means
        // that the repeated sweep added nothing.
        EXPECT_EQ(l.heard, c.second) << "a move that stays put is heard by nobody";
        // The scene lives on until the next load, while l is destroyed at the end of this
        // iteration, so the pointer is taken back first.
        e->scene()->setMotionListener(nullptr);
    }
}

TEST_F(EngineFixture, TheTopmostPressableButtonTakesThePress) {
    auto* leafButton = at("Root/Child/Leaf").get<ui::Button>();
    auto* cover = at("Cover").get<ui::Button>();
    // Each row makes one change to the same scene and names the button that should then win; null
    // means that no button takes the press.
    struct Case {
        const char* what;
        std::function<void()> change;
        ui::Button* expected;
    } cases[] = {
        {"higher order wins", [] {}, cover},
        {"a disabled component takes no press", [&] { cover->enabled = false; }, leafButton},
        {"a non-interactable button takes no press", [&] { cover->interactable = false; },
         leafButton},
        {"a hidden ancestor hides the button",
         [&] {
             cover->enabled = false;
             at("Root").setActive(false);
         },
         nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes whatever the previous row changed, so each row starts from both buttons pressable
        // and does not depend on the order of the table.
        cover->enabled = cover->interactable = true;
        at("Root").setActive(true);
        c.change();
        // The point (16, 26) is Leaf's own position and also lies within the Cover object's
        // button, so the two compete for it.
        EXPECT_EQ(ui::buttonAt(*e->scene(), {16, 26}), c.expected);
    }
    // The last row left the cover disabled and Root hidden; both are restored before the lookups
    // below.
    cover->enabled = true;
    at("Root").setActive(true);
    EXPECT_EQ(ui::buttonAt(*e->scene(), {40, 40}), nullptr);
    // The third argument widens the area in which a button counts as hit: (40, 40) misses every
    // button by itself, but reaches this one with 30 to spare.
    EXPECT_EQ(ui::buttonAt(*e->scene(), {40, 40}, 30), cover) << "a widened hit area reaches it";
}

TEST_F(EngineFixture, ButtonsAndCoversAddedAfterALookupAreSeen) {
    // The scene keeps its buttons and covers between lookups; a new one must still count.
    GameObject& late = e->scene()->create("Late");
    late.setPosition({16, 26, 0});
    GameObject& dialog = e->scene()->create("Dialog");
    ASSERT_EQ(ui::buttonAt(*e->scene(), {16, 26}), at("Cover").get<ui::Button>());
    auto& b = late.add<ui::Button>();
    // Higher than the button of the Cover object, which won the lookup just above, so the new one
    // must win as soon as it is noticed.
    b.order = 50;
    b.size = {4, 4};
    EXPECT_EQ(ui::buttonAt(*e->scene(), {16, 26}), &b) << "a button added later";
    // Besides checking the answer, this asks for covers while Dialog has none, so the cover added
    // next arrives after a lookup of its own kind.
    EXPECT_FALSE(ui::coveredAt(*e->scene(), {16, 26}, 50));
    auto& cover = dialog.add<ui::Cover>();
    cover.size = {100, 100};
    // A cover counts for what is ordered below it: 60 lies over the button at 50, and over the
    // lower ones as well, so the next button lookup finds none at all.
    cover.order = 60;
    EXPECT_TRUE(ui::coveredAt(*e->scene(), {16, 26}, 50)) << "a cover added later";
    EXPECT_EQ(ui::buttonAt(*e->scene(), {16, 26}), nullptr);
}

// A cover with a key delay: the buttons above it hear no key until it has shown that long,
// counted again each time it comes up.
TEST_F(EngineFixture, ACoverTakesNoKeyUntilItHasShownForItsKeyDelay) {
    GameObject& dialog = e->scene()->create("Dialog");
    auto& cover = dialog.add<ui::Cover>();
    cover.size = {1000, 1000};
    cover.order = 60;
    cover.keyDelay = 1;
    // A child of the dialog, so hiding the dialog hides cover and button together.
    GameObject& answer = e->scene()->create("Answer", &dialog);
    auto& b = answer.add<ui::Button>();
    // One above the cover's 60: the cover does not block this button by order, and its key delay
    // alone decides whether the key is heard.
    b.order = 61;
    b.key = "y";
    b.target = &at("Controller");
    b.operation = "hit";
    // Queues the key and runs one frame of dt seconds, then tells whether anything ran. The
    // journal is emptied first, so an earlier press cannot count.
    auto pressY = [&](double dt) {
        Probe::journal.clear();
        e->pressKey("y");
        e->frame(dt);
        return !Probe::journal.empty();
    };
    // After the first frame the steps add 0.5, 0.39 and 0.11, so the third press comes 0.89 s
    // after the frame in which the cover came up and is still refused, while the fourth comes at
    // 1.00 s and is taken. The second round repeats this after the dialog was hidden.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        EXPECT_FALSE(pressY(0.1)) << "in the frame it came up";
        EXPECT_FALSE(pressY(0.5));
        EXPECT_FALSE(pressY(0.39));
        EXPECT_TRUE(pressY(0.11)) << "a second after";
        dialog.setActive(false);
        // Five seconds pass with the dialog hidden. If that time counted, or the time shown before
        // were kept, the first press of the next round would wrongly be taken.
        e->frame(5);
        dialog.setActive(true);
    }
    // The loop has just shown the dialog again, so the next press falls in the frame it comes up
    // and would be refused with any delay left.
    cover.keyDelay = 0;
    EXPECT_TRUE(pressY(0.1)) << "without a delay, at once";
}

TEST_F(EngineFixture, AViewOperationRunsButIsReportedToNobody) {
    std::vector<std::string> reported;
    engine::Subscription listener =
        e->afterOperation.subscribe([&](std::string_view op) { reported.emplace_back(op); });
    // Read before the call, so the comparison below sees just what this one operation added.
    const uint64_t changes = e->changes();
    EXPECT_TRUE(e->invoke(at("Controller"), "look"));
    EXPECT_EQ(Probe::journal.back(), "look");
    EXPECT_TRUE(reported.empty());
    EXPECT_GT(e->changes(), changes) << "what is seen changed: the window redraws";
    // A plain operation does reach the subscriber, which shows that the empty list above was not
    // due to a listener that never hears.
    EXPECT_TRUE(e->invoke(at("Controller"), "tick"));
    EXPECT_EQ(reported, std::vector<std::string>{"tick"});
}

TEST_F(EngineFixture, PressesRunTheBoundOperationInTheInputPhase) {
    e->pressAt({16, 26});
    // The single entry is the "start Basic" of the fixture: pressAt queues the press and runs
    // nothing itself.
    EXPECT_TRUE(Probe::journal.size() == 1) << "nothing runs before the next frame";
    e->frame(0.01);
    EXPECT_EQ(Probe::journal.back(), "cover");
    e->pressKey("space");
    e->frame(0.01);
    // The operation behind that button loads "Second". The load is carried out at the end of the
    // same frame, so the new scene's start is already the last entry.
    EXPECT_EQ(Probe::journal.back(), "start Second") << "the key pressed the button bound to it";
}

// A presser holding a button (autoplay) presses what the button's path would reach: the one
// object with that path, and its first pressable button, however the scene has grown.
TEST_F(EngineFixture, AHeldButtonPressesWhatItsPathReaches) {
    using Change = std::function<void(Runtime&, ui::Button&)>;
    const Change nothing = [](Runtime&, ui::Button&) {};
    // A second "Leaf" under the same parent gives two objects the path "Root/Child/Leaf", so the
    // path no longer names either of them.
    const Change twin = [](Runtime& r, ui::Button& b) {
        r.scene()->create("Leaf", b.owner().parent());
    };
    // Makes the held button unpressable and puts another one with a different operation on the
    // same object, so "tick" in the journal shows which of the two took the press.
    const Change second = [](Runtime&, ui::Button& b) {
        b.interactable = false;
        auto& other = b.owner().add<ui::Button>();
        other.target = b.target;
        other.operation = "tick";
    };
    struct Case {
        const char* what;
        // before runs ahead of the presses, between runs after they are queued and ahead of the
        // frame that carries them out.
        Change before, between;
        // What a single press should run; the loop presses twice and expects the list twice over.
        std::vector<std::string> ran;
    } cases[] = {
        {"the one object with the path", nothing, nothing, {"hit"}},
        {"a path two objects share reaches none", twin, nothing, {}},
        {"a twin made after the press was queued", nothing, twin, {}},
        {"another button of the object takes it", second, nothing, {"tick"}},
        {"one added after the press was queued", nothing, second, {"tick"}},
        {"a button that cannot be pressed",
         [](Runtime&, ui::Button& b) { b.enabled = false; },
         nothing,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(e->loadSceneNow("Basic"));
        // Fetched after the reload, since the button of the previous case went away with its
        // scene.
        ui::Button& leaf = *at("Root/Child/Leaf").get<ui::Button>();
        std::vector<std::string> heard;
        auto sub =
            e->onInput.subscribe([&](const Runtime::Input& in) { heard.push_back(in.text); });
        c.before(*e, leaf);
        e->pressButton(leaf);
        e->pressButton(leaf); // the second press finds the first one's answer
        // Both presses are already queued here, so an answer found while queuing must be checked
        // against the scene as it stands when the frame runs them.
        c.between(*e, leaf);
        Probe::journal.clear();
        e->frame(0.01);
        std::vector<std::string> twice = c.ran;
        twice.insert(twice.end(), c.ran.begin(), c.ran.end());
        EXPECT_EQ(Probe::journal, twice);
        // Two inputs are heard in every case, also in those where no button takes the press:
        // listeners learn of the input, not of its success.
        EXPECT_EQ(heard, (std::vector<std::string>{"Root/Child/Leaf", "Root/Child/Leaf"}))
            << "listeners hear the path, as for a press by path";
    }
}

// Queued inputs run in the order they came, each in the next frame's input phase, whatever
// the earlier inputs of other kinds and lengths left behind; a press may queue another.
TEST_F(EngineFixture, QueuedInputsRunInOrderFrameAfterFrame) {
    GameObject& relay = e->scene()->create("Relay");
    // Away from (16, 26), so the tap used below does not land on this button.
    relay.setPosition({-50, -50, 0});
    auto& b = relay.add<ui::Button>();
    b.target = &at("Controller");
    b.operation = "relay";
    b.key = "r";
    using Press = std::function<void(Runtime&)>;
    const Press leaf = [](Runtime& r) { r.pressObject("Root/Child/Leaf"); };
    const Press cover = [](Runtime& r) { r.pressObject("Cover"); };
    const Press tap = [](Runtime& r) { r.pressAt({16, 26}); };
    const Press key = [](Runtime& r) { r.pressKey("r"); };
    // A path that leads nowhere still takes its place in the queue and runs nothing. It is also
    // longer than the other inputs' texts, so reused room sees long and short ones in turn.
    const Press nobody = [](Runtime& r) { r.pressObject("No/Such/Object/Anywhere/In/It"); };
    const Press held = [](Runtime& r) {
        r.pressButton(*r.scene()->find("Cover")->get<ui::Button>());
    };
    // The presses queued before one frame, and the operations that frame should run. For {key,
    // tap} the key runs "relay", which queues Leaf behind the waiting tap, so the order is relay,
    // cover, hit.
    struct Frame {
        std::vector<Press> presses;
        std::vector<std::string> ran;
    } frames[] = {
        {{leaf, cover}, {"hit", "cover"}},
        {{cover, nobody, leaf}, {"cover", "hit"}},
        {{key, tap}, {"relay", "cover", "hit"}},
        {{}, {}},
        {{nobody, nobody, nobody, held, key}, {"cover", "relay", "hit"}},
        {{tap, leaf, held}, {"cover", "hit", "cover"}},
    };
    // All rows run on the same runtime and scene without a reload, so each frame meets what the
    // earlier ones left in the queue's storage.
    for (size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE(f);
        for (const Press& p : frames[f].presses)
            p(*e);
        // Pending counts inputs and not results: a row with presses to nowhere is pending too, and
        // only the empty row is not.
        EXPECT_EQ(e->inputPending(), !frames[f].presses.empty());
        Probe::journal.clear();
        e->frame(0.01);
        EXPECT_EQ(Probe::journal, frames[f].ran);
        // Also false after "relay", whose own press has therefore been carried out in the same
        // frame and not left for the next.
        EXPECT_FALSE(e->inputPending());
    }
}

// A listener that queues while it hears an input (it should only take note) puts its press
// after the one it heard, and both run: the slots being filled never move under it.
TEST_F(EngineFixture, AnInputQueuedWhileOneIsHeardRunsAfterIt) {
    int nested = 0;
    const engine::Subscription sub = e->onInput.subscribe([&](const Runtime::Input& in) {
        // The press made here is heard by this same listener. Its text is not "Cover", so it
        // queues nothing more and the nesting stops after one step; the counter is a further limit
        // of 40.
        if (in.text == "Cover" && nested++ < 40) e->pressObject("Root/Child/Leaf");
    });
    std::vector<std::string> ran;
    for (int i = 0; i < 40; ++i) {
        e->pressObject("Cover");
        // The alternating order holds because listeners are told while pressObject queues the
        // input. If they were told as it runs, all 40 covers would be queued already and the hits
        // would follow behind them.
        ran.insert(ran.end(), {"cover", "hit"});
    }
    Probe::journal.clear();
    e->frame(0.01);
    EXPECT_EQ(Probe::journal, ran);
    EXPECT_FALSE(e->inputPending());
}

TEST_F(EngineFixture, OperationsByNameAndUnknownNames) {
    EXPECT_TRUE(e->invoke(at("Controller"), "tick"));
    EXPECT_FALSE(e->invoke(at("Controller"), "no such operation"));
    EXPECT_FALSE(e->invoke(at("Root"), "tick")) << "Root carries no script";
    EXPECT_EQ(Probe::journal.back(), "tick");
    // The fixture's "start Basic" and the one "tick": neither of the two refused calls ran
    // anything.
    EXPECT_EQ(Probe::journal.size(), 2u);

    // A caller asks with the same string again and again, its characters changing in place:
    // each call finds the operation its characters name now, and only those not for the view
    // are reported.
    std::vector<std::string> reported;
    const engine::Subscription sub = e->afterOperation.subscribe(
        [&reported](std::string_view op) { reported.emplace_back(op); });
    // All the words below have four letters, so each replacement fits in place and the buffer
    // keeps its address; the ASSERT in the loop checks this. A result remembered by address and
    // length would return the wrong operation.
    std::string name = "tick";
    const char* const kept = name.data();
    for (const char* now : {"look", "tick", "late", "look", "gone"}) {
        name.replace(0, name.size(), now);
        ASSERT_EQ(name.data(), kept);
        EXPECT_EQ(e->invoke(at("Controller"), name), name != "gone") << name;
    }
    // "late" also starts the routine wait1, but no frame runs in this test, so its entry never
    // appears.
    EXPECT_EQ(Probe::journal,
              (std::vector<std::string>{"start Basic", "tick", "look", "tick", "late", "look"}));
    // Only the loop's calls count here, since the subscription came after the first "tick". The
    // two "look" calls are missing because that is a view operation.
    EXPECT_EQ(reported, (std::vector<std::string>{"tick", "late"}));
}

TEST_F(EngineFixture, RoutinesRunOnceAfterTheirWaitInOrder) {
    Probe& p = probe();
    // Started first but due last: the order of running follows the waits, not the launches.
    p.begin("wait2");
    p.begin("wait1");
    p.begin("wait1"); // a second launch is a second, separate wait
    p.beginHeld();    // launched by its entry: the same wait, reported by the same name
    p.begin("no such routine");
    // One wait2 and three wait1, the one started through its entry included; the unknown name
    // added none.
    EXPECT_EQ(e->routineCount(), 4u);
    std::vector<std::string> reported;
    const engine::Subscription sub = e->afterOperation.subscribe(
        [&reported](std::string_view op) { reported.emplace_back(op); });
    // 29 frames of 1/30 s make about 0.967 s, just short of the one second wait1 needs.
    for (int i = 0; i < 29; ++i)
        e->frame(1.0 / 30);
    EXPECT_EQ(Probe::journal.size(), 1u) << "0.97 s: nothing due yet";
    // The extra millisecond keeps rounding in the sum of thirty steps from leaving the total a
    // hair below one second.
    e->frame(1.0 / 30 + 0.001);
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"start Basic", "wait1", "wait1", "wait1"}));
    // Routines are reported through afterOperation under their names, just as operations are.
    EXPECT_EQ(reported, (std::vector<std::string>{"wait1", "wait1", "wait1"}));
    // Two more seconds take the total to about 3 s, past the 2 s of wait2 and long enough for a
    // wait1 that wrongly repeated to show.
    for (int i = 0; i < 60; ++i)
        e->frame(1.0 / 30);
    EXPECT_EQ(Probe::journal.back(), "wait2");
    // One start, three wait1 and one wait2.
    EXPECT_EQ(Probe::journal.size(), 5u);
    EXPECT_EQ(e->routineCount(), 0u);
}

TEST_F(EngineFixture, ASceneLoadWaitsForTheEndOfTheFrameAndEndsTheOldScene) {
    // p belongs to the scene that the frame below replaces, so it may be used only before that
    // frame.
    Probe& p = probe();
    p.begin("wait1");
    // Ids are never reused (an address may be, once the old scene is gone).
    const uint64_t oldController = at("Controller").id();
    // The button on this object runs "load", which asks for "Second".
    e->pressObject("Other");
    e->pressObject("Cover"); // queued behind the load: the old scene no longer takes input
    e->frame(0.01);
    // "cover" is absent although its press was queued in the same frame: once a load has been
    // asked for, the presses behind it are dropped and not handed to the new scene.
    EXPECT_EQ(Probe::journal,
              (std::vector<std::string>{"start Basic", "load", "load finished", "start Second"}))
        << "the operation that asked for the load ran to its end first";
    EXPECT_EQ(e->scene()->name(), "Second");
    // ASSERT, since the next line dereferences the same lookup.
    ASSERT_NE(e->scene()->find("Controller"), nullptr);
    EXPECT_NE(e->scene()->find("Controller")->id(), oldController);
    EXPECT_EQ(e->routineCount(), 0u) << "the old scene's routine died with it";
    // Two seconds, twice what wait1 needs, so the routine started in the old scene would have
    // shown itself by now.
    for (int i = 0; i < 60; ++i)
        e->frame(1.0 / 30);
    EXPECT_EQ(Probe::journal.back(), "start Second");
}

TEST_F(EngineFixture, EveryListenerOfEveryHookIsTold) {
    // Declared ahead of subs so that it is destroyed after them: the callbacks hold a reference to
    // it.
    std::vector<std::string> seen;
    // Holds the subscriptions for as long as they should last. The loop puts in two for each
    // listener, so index 0 is listener 1 on operations and index 1 the same listener on scene
    // starts.
    std::vector<engine::Subscription> subs;
    for (const char* who : {"1", "2"}) {
        // In the callback + binds before +=, so a temporary string "1 " is built, op is appended
        // to it, and the result is copied into seen.
        subs.push_back(e->afterOperation.subscribe(
            [&seen, who](std::string_view op) { seen.push_back(who + std::string(" ") += op); }));
        // The inner brackets make a std::string first; who and " start " are both plain character
        // pointers and could not be added to each other.
        subs.push_back(e->afterSceneStart.subscribe(
            [&seen, who](engine::Scene& s) { seen.push_back(who + (" start " + s.name())); }));
    }
    subs.push_back(e->onInput.subscribe(
        [&](const Runtime::Input& in) { seen.push_back("input " + in.text); }));
    subs.push_back(e->onFrame.subscribe([&](double) { seen.push_back("frame"); }));
    e->pressObject("Cover");
    e->frame(0.1);
    subs[0].reset(); // listener 1 leaves the operations, keeps the scene starts
    // invoke() runs the operation at once, outside any frame, so "2 load" comes before the second
    // "frame". The load it asks for still waits for the end of that frame.
    EXPECT_TRUE(e->invoke(at("Controller"), "load"));
    e->frame(0.1);
    // The order tells when each hook fires: an input as it is queued, onFrame ahead of the
    // operations run in that frame, and the scene starts at its end. Within one hook, the
    // listeners are told in the order they subscribed.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"input Cover", "frame", "1 cover", "2 cover", "2 load",
                                        "frame", "1 start Second", "2 start Second"}));
}

TEST_F(EngineFixture, SeededGeneratorsRepeatAndStayInRange) {
    runtime::RuntimeConfig c;
    c.seed = 42;
    // Two separate runtimes with the same configuration, so equal numbers can only come from the
    // seed and not from a shared generator.
    Runtime a(c), b(c);
    engine::Random ra = a.makeRandom(), rb = b.makeRandom();
    for (int i = 0; i < 100; ++i) {
        // The upper bound is left out: range(1, 7) gives 1 to 6, as the checks below require. Both
        // generators must be drawn from equally often to stay in step.
        const int v = ra.range(1, 7);
        EXPECT_EQ(v, rb.range(1, 7));
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
    }
    // Low and high are equal, so the half-open range holds no value at all; the call must still
    // return and not divide by a width of zero.
    EXPECT_EQ(ra.range(5, 5), 5) << "an empty range gives its low end";
}

// What an arena hands out is aligned as asked and never overlaps, across blocks and for a
// request larger than a block.
TEST(Arena, HandsOutAlignedRoomThatNeverOverlaps) {
    engine::Arena arena;
    // Addresses are kept as integers because the pieces may lie in different blocks, and the
    // language gives < no defined order for pointers into unrelated memory.
    struct Taken {
        uintptr_t at;
        size_t bytes;
    };
    std::vector<Taken> taken;
    // Eight sizes go with four alignments, so the pairs repeat every eight rounds: 200 bytes are
    // always asked for at 64, 40000 at 8. The 600 requests are 75 such rounds, about 3 MB in all,
    // with small pieces before and after each large one.
    const size_t sizes[] = {1, 7, 24, 200, 3, 40000, 16, 5};
    const size_t aligns[] = {1, 8, 16, 64};
    for (int i = 0; i < 600; ++i) {
        const size_t bytes = sizes[i % 8], align = aligns[i % 4];
        auto* p = static_cast<std::byte*>(arena.take(bytes, align));
        const auto at = reinterpret_cast<uintptr_t>(p);
        EXPECT_EQ(at % align, 0u) << bytes << " bytes aligned to " << align;
        // Writes every byte handed out, so the room has to be real and usable to its end and not
        // just a plausible address.
        std::fill(p, p + bytes, std::byte{static_cast<unsigned char>(i)});
        taken.push_back({at, bytes});
    }
    // Once sorted by address, comparing each piece with its neighbour is enough to rule out an
    // overlap between any two. Pieces may touch, hence EXPECT_LE.
    std::sort(taken.begin(), taken.end(),
              [](const Taken& a, const Taken& b) { return a.at < b.at; });
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_LE(taken[i - 1].at + taken[i - 1].bytes, taken[i].at);
    // A size whose block would not fit in memory's addresses is refused, not wrapped around.
    EXPECT_THROW(arena.take(std::numeric_limits<size_t>::max() - 8, 16), std::bad_alloc);
}

// Objects made one by one, past the first block and the first size of the path index, keep
// their order, ids, names and paths; a path two objects share finds neither.
TEST(Scene, FindsEveryObjectByItsPathAsItGrows) {
    runtime::Runtime e;
    engine::Scene scene(e, "S");
    std::vector<GameObject*> made;
    for (int i = 0; i < 150; ++i) {
        // Every third object is a root and the two after it hang below the one just made, so the
        // scene is chains of three: O0/O1/O2, then O3/O4/O5 and so on.
        GameObject* parent = i % 3 == 0 ? nullptr : made.back();
        made.push_back(&scene.create("O" + std::to_string(i), parent));
    }
    // Only the path of O1 itself becomes ambiguous. The path of its child, O0/O1/O2, still belongs
    // to one object and must still be found.
    made.push_back(&scene.create("O1", made[0])); // "O0/O1" again
    made.push_back(&scene.create("O99"));         // "O99" again, a root too
    // objects() lists them in the order they were created, with the two twins last although one of
    // them is a child of the first object.
    ASSERT_EQ(scene.objects(), made);
    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_GT(made[i]->id(), made[i - 1]->id());
    EXPECT_EQ(made[149]->path(), "O147/O148/O149");
    for (size_t i = 0; i < made.size(); ++i) {
        GameObject* o = made[i];
        EXPECT_EQ(o->path(), o->parent() ? o->parent()->path() + "/" + o->name() : o->name());
        // True for both holders of each doubled path, so neither the older nor the newer object
        // may be returned.
        const bool shared = o->path() == "O0/O1" || o->path() == "O99";
        EXPECT_EQ(scene.find(o->path()), shared ? nullptr : o) << o->path();
    }
    EXPECT_EQ(scene.find("O0/O1/O2/Nothing"), nullptr);
    // "O0/O" is the beginning of a real path but not a whole one, so comparing only the leading
    // characters would wrongly find O1.
    EXPECT_EQ(scene.find("O0/O"), nullptr);
    EXPECT_EQ(scene.find(""), nullptr);
}

// Paths are joined from their parents' however long they grow, and each finds its object.
TEST(SceneLoader, JoinsLongPathsAndFindsTheirObjects) {
    runtime::Runtime e;
    // Three names of 120 characters make the last path 364 characters long with its slashes and
    // the final "d".
    const std::string a(120, 'a'), b(120, 'b'), c(120, 'c');
    // Each object names its parent by the full path, so the parent strings grow along with the
    // chain and must be matched whole.
    const std::string text = R"({"objects": [{"name": ")" + a + R"("}, {"name": ")" + b +
                             R"(", "parent": ")" + a + R"("}, {"name": ")" + c +
                             R"(", "parent": ")" + a + "/" + b +
                             R"("}, {"name": "d", "parent": ")" + a + "/" + b + "/" + c + R"("}]})";
    std::string error;
    const auto scene = scene_data::loadSceneText(e, text, "S", "f.json", &error);
    ASSERT_TRUE(scene) << error;
    const auto& objects = scene->objects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[3]->path(), a + "/" + b + "/" + c + "/d");
    // The file lists the objects as one chain, so the parent of each is the object just before it.
    for (size_t i = 1; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->parent(), objects[i - 1]);
        EXPECT_EQ(scene->find(objects[i]->path()), objects[i]);
    }
}

// Every way a scene file can be wrong gives one line naming the file, the place and the fault.
TEST(SceneLoader, RejectsBadFilesWithOneLine) {
    runtime::Runtime e;
    // Registered so that the cases about fields and operations get past the check of the script
    // class.
    e.registerScript("Probe", [] { return std::make_unique<Probe>(); });
    // A complete and valid script on object A. The case that uses it therefore fails only at the
    // button's operation, which has to be looked up among what the target's scripts declare.
    const std::string probe =
        R"({"type":"Script","class":"Probe","fields":{"target":"A","others":[]}})";
    // Most places are written as a path of property names and array indices counted from 0, so
    // /objects/0/components/1 is the second component of the first object. Where a file has
    // several faults one is reported: an unknown parent comes before a wrong "tag" or "active".
    struct Case {
        std::string text;
        std::string expected; // the whole message after "f.json: "
    } cases[] = {
        {"{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
         "line 3, column 18: malformed JSON"},
        {R"({"objects": {}})", "/objects: expected an array, found object"},
        {R"({"objects": [], "extra": 1})", "/extra: unknown property \"extra\""},
        {R"({"objects": [{"tag": "x"}]})", "/objects/0: missing required property \"name\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gizmo"}]}]})",
         "/objects/0/components/0/type: unknown component type \"Gizmo\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Nope"}]}]})",
         "/objects/0/components/0/class: unknown script class \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"others": []}}]}]})",
         "/objects/0/components/0/fields: missing required field \"target\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"target": "A", "others": [], "colour": 1}}]}]})",
         "/objects/0/components/0/fields/colour: unknown field \"colour\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"target": "B", "others": []}}]}]})",
         "/objects/0/components/0/fields/target: no object at path \"B\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"target": 5, "others": []}}]}]})",
         "/objects/0/components/0/fields/target: expected an object path, found number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"target": "A", "others": [], "count": 1.5}}]}]})",
         "/objects/0/components/0/fields/count: expected an integer, found number"},
        {R"({"objects": [{"name": "A"}, {"name": "A"}, {"name": "C", "components": [{"type": "Script", "class": "Probe", "fields": {"target": "A", "others": []}}]}]})",
         "/objects/2/components/0/fields/target: path \"A\" names 2 objects"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"others": ["A", "Z"], "target": "A"}}]}]})",
         "/objects/0/components/0/fields/others/1: no object at path \"Z\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Script", "class": "Probe", "fields": {"speed": 1, "target": "A", "others": [], "spot": [0, 0], "Speed": 2}}]}]})",
         "/objects/0/components/0/fields/Speed: unknown field \"Speed\""},
        {R"({"objects": [{"name": "A", "components": [)" + probe +
             R"(, {"type": "Button", "size": [1, 1], "target": "A", "operation": "fly"}]}]})",
         "/objects/0/components/1/operation: no script on \"A\" has an operation \"fly\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Sprite", "size": [1, 1], "color": "red"}]}]})",
         "/objects/0/components/0/color: expected a colour like \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Cover", "size": [1, 1], "keyDelay": -1}]}]})",
         "/objects/0/components/0/keyDelay: expected 0 to 60 seconds"},
        {R"({"objects": [{"name": "A", "parent": "Z"}]})",
         "/objects/0/parent: no object at path \"Z\""},
        {R"({"objects": [{"name": "A", "tag": 3, "active": 1, "parent": "Z"}]})",
         "/objects/0/parent: no object at path \"Z\""},
        // A parent written twice is refused wherever the twin stands: just before, or as the
        // parent of the object just before.
        {R"({"objects": [{"name": "A"}, {"name": "A"}, {"name": "C", "parent": "A"}]})",
         "/objects/2/parent: path \"A\" names 2 objects"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "parent": "A"}, {"name": "B", "parent": "A"}, {"name": "C", "parent": "A/B"}]})",
         "/objects/3/parent: path \"A/B\" names 2 objects"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "parent": "A"}, {"name": "A"}, {"name": "C", "parent": "A"}]})",
         "/objects/3/parent: path \"A\" names 2 objects"},
        {R"({"objects": [{"name": "A"}, {"name": "B", "parent": "A"}, {"name": "B", "parent": "A"}, {"name": "C", "parent": "A/B"}, {"name": "D", "parent": "A/B"}]})",
         "/objects/3/parent: path \"A/B\" names 2 objects"},
        // Twins are all counted, wherever they stand and however a reference finds them.
        {R"({"objects": [{"name": "A"}, {"name": "B", "parent": "A"}, {"name": "A"}, {"name": "A"}, {"name": "C", "components": [{"type": "Script", "class": "Probe", "fields": {"target": "A/B", "others": ["A/B", "A"]}}]}]})",
         "/objects/4/components/0/fields/others/1: path \"A\" names 3 objects"},
        {R"({"objects": [{"name": "A"}, {"name": "A"}, {"name": "A"}, {"name": "D", "parent": "A"}]})",
         "/objects/3/parent: path \"A\" names 3 objects"},
        // Vectors: the element at fault is named.
        {R"({"objects": [{"name": "A", "position": [0, "a", 0]}]})",
         "/objects/0/position/1: expected a number, found string"},
        {R"({"objects": [{"name": "A", "position": [1, 2, true]}]})",
         "/objects/0/position/2: expected a number, found boolean"},
        {R"({"objects": [{"name": "A", "position": [0]}]})",
         "/objects/0/position: expected [x, y, z]"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Sprite", "size": [1, 2e9]}]}]})",
         "/objects/0/components/0/size/1: number out of range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Sprite", "size": [1, 1, 1]}]}]})",
         "/objects/0/components/0/size: expected [x, y]"},
        {R"({"objects": [{"name": "A/B"}]})",
         "/objects/0/name: an object name must be non-empty and contain no \"/\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(scene_data::loadSceneText(e, c.text, "S", "f.json", &error), nullptr);
        // Cuts off the JSON parser's own wording, which follows ": syntax error", so the test does
        // not depend on how the library phrases it. Messages without that part are compared whole.
        EXPECT_EQ(error.substr(0, error.find(": syntax error") == std::string::npos
                                      ? error.size()
                                      : error.find(": syntax error")),
                  "f.json: " + c.expected);
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    // The journal is not cleared in this test and may hold entries of earlier ones, so only its
    // last entry is checked; the scenes here are all named "S".
    EXPECT_TRUE(Probe::journal.empty() || Probe::journal.back() != "start S")
        << "nothing of a rejected scene ran";
}

// A simulation keeps each parsed scene file; what it builds must still be new every time.
TEST(SceneCache, EveryLoadBuildsAFreshSceneAndAnEditedFileIsReadAgain) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X with a unique ending in place, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/ludo-scene-cache-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path dir = pattern;
    fs::create_directories(dir / "scenes");
    const fs::path file = dir / "scenes" / "Basic.json";
    // The test edits and breaks the file later on, so it works on a copy and leaves the shared
    // fixture alone.
    fs::copy_file(fs::path(LUDO_TEST_FIXTURES) / "engine" / "scenes" / "Basic.json", file);
    std::stringstream original;
    // Reads the whole file in one go; the temporary stream lives until the end of the statement,
    // long enough for its buffer to be copied.
    original << std::ifstream(file).rdbuf();

    runtime::RuntimeConfig c;
    c.assetDir = dir.string();
    // The point of the test: the second load of "Basic" may use what was kept of the first, yet
    // must give an independent scene.
    c.keepParsedScenes = true;
    Runtime e(c);
    e.registerScript("Probe", [] { return std::make_unique<Probe>(); });
    Probe::journal.clear();
    ASSERT_TRUE(e.loadSceneNow("Basic")) << e.fatalError();
    // Change what the first scene holds: none of it may reach the next load.
    e.scene()->first<Probe>()->count = 99;
    e.scene()->find("Root")->setPosition({0, 0, 0});
    ASSERT_TRUE(e.loadSceneNow("Basic")) << e.fatalError();
    // Back to the 7 of the file and not the 99 written into the first scene, so what is kept is
    // apart from the live objects.
    EXPECT_EQ(e.scene()->first<Probe>()->count, 7);
    EXPECT_EQ(e.scene()->find("Root")->position().x, 10);
    EXPECT_EQ(e.scene()->first<Probe>()->target, e.scene()->find("Root/Child"))
        << "references point into the new scene";
    // start() runs again for the scene built from the kept file, just as it did for the first.
    EXPECT_EQ(Probe::journal, (std::vector<std::string>{"start Basic", "start Basic"}));

    // An edited file is read again, and a broken one is reported, not served from before.
    std::string text = original.str();
    const std::string count = "\"count\": 7";
    // If the text were not in the fixture, find() would give npos and replace() would throw, so a
    // changed fixture cannot let the test pass unnoticed. The new text is four characters longer,
    // so the file changes in size too.
    text.replace(text.find(count), count.size(), "\"count\": 12345");
    // The temporary stream is closed at the end of the statement, so the text has reached the file
    // before the next load opens it.
    std::ofstream(file, std::ios::trunc) << text;
    ASSERT_TRUE(e.loadSceneNow("Basic")) << e.fatalError();
    EXPECT_EQ(e.scene()->first<Probe>()->count, 12345);
    std::ofstream(file, std::ios::trunc) << "{ \"objects\": [ ";
    EXPECT_FALSE(e.loadSceneNow("Basic"));
    EXPECT_NE(e.fatalError().find("malformed JSON"), std::string::npos) << e.fatalError();
    fs::remove_all(dir);
}

TEST(SceneLoader, AMissingFileStopsTheEngineWithItsName) {
    runtime::RuntimeConfig c;
    c.assetDir = "/nonexistent";
    Runtime e(c);
    // A failed load does not throw: it returns false, leaves its message in fatalError() and asks
    // the program to quit.
    EXPECT_FALSE(e.loadSceneNow("Ludo"));
    // The file, the place and the fault, as for a malformed scene. Nothing was read, so the place
    // is just "/".
    EXPECT_EQ(e.fatalError(), "/nonexistent/scenes/Ludo.json: /: cannot open the scene file");
    EXPECT_TRUE(e.quitRequested());
}

} // namespace
