#include "platform/physics2d/physics2d.h"
#include "platform/tween/tween.h"

#include "tween_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Vec3;
using testing::ElementsAreArray;
using tween::Hash;
using tween::Path;
using tween_fixture::box;
using tween_fixture::circle;
using tween_fixture::object;
using tween_fixture::recorder;
using tween_fixture::World;

namespace {

// Who `name`'s scripts heard touching them, in order.
std::vector<std::string> touchesOf(const World& w, std::string_view name) {
    std::vector<std::string> out;
    for (auto& e : w.events)
        if (e.what == "touch" && e.self == name) out.push_back(e.other);
    return out;
}

std::string cellName(int i) {
    return "Cell " + std::to_string(100 + i).substr(1);
}

// A body token at the origin and a row of 30x30 cells every 40 units along x, with gaps.
nlohmann::json rowScene(int cells) {
    auto objects =
        nlohmann::json::array({object("Token", {0, 0, 0}, {circle(5, true), recorder()})});
    for (int i = 0; i < cells; ++i)
        objects.push_back(
            object(cellName(i), {40.f * float(i + 1), 0, 0}, {box(30, 30), recorder()}));
    return objects;
}

std::vector<std::string> cellNames(int cells) {
    std::vector<std::string> out;
    out.reserve(cells);
    for (int i = 0; i < cells; ++i)
        out.push_back(cellName(i));
    return out;
}

} // namespace

TEST(Contacts, AFastMoveEntersEveryCellOnceAndInOrderEvenAtALowFrameRate) {
    const int cells = 20;
    struct Motion {
        const char* name;
        std::function<void(World&)> run;
    };
    const Motion motions[] = {
        {"one jump",
         [](World& w) {
             w.obj("Token").sweepTo({900, 0, 0});
         }},
        {"creeping 3 units a step",
         [](World& w) {
             for (int x = 3; x <= 900; x += 3)
                 w.obj("Token").sweepTo({float(x), 0, 0});
         }},
        {"line tween at 10 fps",
         [](World& w) {
             w.engine->tweens().moveTo(w.obj("Token"),
                                       Hash({"position", Vec3{900, 0, 0}, "speed", 3000}));
             for (int i = 0; i < 10; ++i)
                 w.engine->frame(0.1);
         }},
        {"path tween at 10 fps",
         [](World& w) {
             w.engine->tweens().moveTo(
                 w.obj("Token"), Hash({"path", Path{{400, 0, 0}, {900, 0, 0}}, "speed", 3000}));
             for (int i = 0; i < 10; ++i)
                 w.engine->frame(0.1);
         }},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.name);
        World w;
        w.load("row", rowScene(cells));
        m.run(w);
        EXPECT_EQ(w.engine->tweens().count(), 0u);
        EXPECT_NEAR(w.obj("Token").position().x, 900, 1); // a path stops just short
        EXPECT_THAT(touchesOf(w, "Token"), ElementsAreArray(cellNames(cells)));
        for (int i = 0; i < cells; ++i)
            EXPECT_THAT(touchesOf(w, cellName(i)), testing::ElementsAre("Token")) << cellName(i);
        EXPECT_EQ(w.engine->physics().touchingCount(), 0u) << "everything was left behind";
    }
}

TEST(Contacts, OnlyTheBodyMovingBeginsATouch) {
    World w;
    auto objects = rowScene(3);
    objects.push_back(object("Slider", {0, 100, 0}, {box(30, 30), recorder()}));
    w.load("row", objects);
    // A plain trigger sweeping over the cells and over the resting token begins nothing.
    w.obj("Slider").sweepTo({200, 0, 0});
    w.obj("Slider").sweepTo({0, 0, 0});
    w.obj("Slider").sweepTo({0, -100, 0});
    EXPECT_TRUE(w.events.empty());
    // The token moving over the slider's place: it is just another trigger to a body.
    w.obj("Token").sweepTo({0, -200, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Slider"));
    EXPECT_THAT(touchesOf(w, "Slider"), testing::ElementsAre("Token"));
}

TEST(Contacts, LeavingAndComingBackIsANewBeginButMovingInsideIsNot) {
    World w;
    w.load("row", rowScene(1)); // the cell spans x 25..55
    engine::GameObject& token = w.obj("Token");
    token.sweepTo({40, 0, 0});
    token.sweepTo({45, 5, 0});
    token.sweepTo({38, -3, 0});
    EXPECT_EQ(touchesOf(w, "Token").size(), 1u);
    EXPECT_EQ(w.engine->physics().touchingCount(), 1u);
    token.sweepTo({100, 0, 0});
    EXPECT_EQ(w.engine->physics().touchingCount(), 0u);
    EXPECT_EQ(touchesOf(w, "Token").size(), 1u) << "leaving is silent";
    token.sweepTo({40, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 00", "Cell 00"));
    EXPECT_THAT(touchesOf(w, "Cell 00"), testing::ElementsAre("Token", "Token"));
}

TEST(Contacts, RestingOverlapAtTheStartIsNoBegin) {
    World w;
    auto objects = rowScene(1);
    objects[0]["position"] = {40, 0, 0}; // the token starts on the cell
    w.load("row", objects);
    engine::GameObject& token = w.obj("Token");
    token.sweepTo({45, 0, 0});
    EXPECT_TRUE(w.events.empty());
    token.sweepTo({0, 0, 0});
    token.sweepTo({40, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 00"));
}

TEST(Contacts, APlacementBeginsNothingButTheBookkeepingLearnsWhereTheBodyIs) {
    World w;
    w.load("row", rowScene(5)); // cells at x 40, 80, ..., 200
    engine::GameObject& token = w.obj("Token");
    token.sweepTo({200, 0, 0});
    w.events.clear();

    // Put back across the whole row, then onto a cell: nothing on the way or where it lands.
    token.setPosition({-100, 0, 0});
    token.setPosition({80, 0, 0});
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(w.engine->physics().touchingCount(), 1u) << "it rests on Cell 01";

    // A walk from there enters the cells ahead of it, not the one it stands on.
    token.sweepTo({85, 0, 0});
    token.sweepTo({160, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 02", "Cell 03"));
    // Placed off every cell, it has left them: walking back in is a new begin.
    token.setPosition({0, 0, 0});
    EXPECT_EQ(w.engine->physics().touchingCount(), 0u);
    token.sweepTo({40, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 02", "Cell 03", "Cell 00"));
}

TEST(Contacts, HiddenObjectsAndSwitchedOffTriggersOrScriptsTakeNoPart) {
    struct Case {
        const char* name;
        std::function<void(World&)> change;
        std::vector<std::string> tokenHears, cellHears; // about Cell 01
        size_t neighbourBegins;                         // Cell 02, left alone
    };
    auto trigger = [](World& w, const char* path) {
        return w.obj(path).components().front().get();
    };
    const std::vector<std::string> none, token{"Token"}, cell{"Cell 01"};
    const Case cases[] = {
        {"cell hidden", [](World& w) { w.obj("Cell 01").setActive(false); }, none, none, 1},
        {"cell trigger off", [&](World& w) { trigger(w, "Cell 01")->enabled = false; }, none, none,
         1},
        {"cell script off", [](World& w) { w.script("Cell 01").enabled = false; }, cell, none, 1},
        {"token script off", [](World& w) { w.script("Token").enabled = false; }, none, token, 1},
        {"token trigger off", [&](World& w) { trigger(w, "Token")->enabled = false; }, none, none,
         0},
        {"token hidden", [](World& w) { w.obj("Token").setActive(false); }, none, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.load("row", rowScene(3));
        c.change(w);
        w.obj("Token").sweepTo({200, 0, 0});
        auto tokenHeard = touchesOf(w, "Token");
        std::erase_if(tokenHeard, [](auto& n) { return n != "Cell 01"; });
        EXPECT_EQ(tokenHeard, c.tokenHears);
        EXPECT_EQ(touchesOf(w, "Cell 01"), c.cellHears);
        EXPECT_EQ(touchesOf(w, "Cell 02").size(), c.neighbourBegins);
    }
}

TEST(Contacts, SweptShapesMeetWhereTheirOutlinesFirstOverlap) {
    struct Case {
        const char* name;
        nlohmann::json body, other;
        Vec3 from, to;
        bool begins;
    };
    // The other trigger sits at the origin; each body passes it once in a straight line.
    const Case cases[] = {
        {"circle grazes box side",
         circle(10, true),
         box(40, 40),
         {-100, 29, 0},
         {100, 29, 0},
         true},
        {"circle misses box side",
         circle(10, true),
         box(40, 40),
         {-100, 31, 0},
         {100, 31, 0},
         false},
        {"circle on box outline",
         circle(10, true),
         box(40, 40),
         {-100, 30, 0},
         {100, 30, 0},
         false},
        // Past the corner (20, 20) along x + y = const: inside the square hull of box and
        // circle, but 12 from the corner itself.
        {"circle clears box corner",
         circle(10, true),
         box(40, 40),
         {-11.5f, 68.5f, 0},
         {68.5f, -11.5f, 0},
         false},
        {"circle clips box corner",
         circle(10, true),
         box(40, 40),
         {-14, 66, 0},
         {66, -14, 0},
         true},
        {"circle grazes circle", circle(10, true), circle(15), {-100, 24, 0}, {100, 24, 0}, true},
        {"circle misses circle", circle(10, true), circle(15), {-100, 26, 0}, {100, 26, 0}, false},
        {"box grazes box", box(20, 20, true), box(40, 40), {29, -100, 0}, {29, 100, 0}, true},
        {"box misses box", box(20, 20, true), box(40, 40), {31, -100, 0}, {31, 100, 0}, false},
        {"box clears circle",
         box(20, 20, true),
         circle(10),
         {-1.5f, 38.5f, 0},
         {38.5f, -1.5f, 0},
         false},
        {"box clips circle", box(20, 20, true), circle(10), {-4, 36, 0}, {36, -4, 0}, true},
        {"box body ignores box body",
         box(20, 20, true),
         box(40, 40, true),
         {-100, 0, 0},
         {100, 0, 0},
         false},
        {"ends inside", circle(10, true), box(40, 40), {-100, 0, 0}, {0, 0, 0}, true},
    };
    // The mover's twin: the same half extents, the other kind of shape.
    auto twin = [](const nlohmann::json& body) {
        if (body.contains("radius")) {
            const float r = body["radius"].get<float>();
            return box(2 * r, 2 * r, true);
        }
        return circle(body["size"][0].get<float>() / 2, true);
    };
    // Each alone, and again behind still bodies first in the scene: the pair's measures are
    // the mover's own, not those of another shape's, even one of the same extents, nor of
    // the scene's first body when an earlier one has the mover's shape.
    struct Bystanders {
        const char* name;
        std::function<std::vector<nlohmann::json>(const Case&)> shapes;
    };
    const Bystanders crowds[] = {
        {"alone", [](const Case&) { return std::vector<nlohmann::json>{}; }},
        {"behind another body",
         [](const Case&) { return std::vector<nlohmann::json>{circle(3, true)}; }},
        {"behind its twin",
         [&](const Case& c) { return std::vector<nlohmann::json>{twin(c.body)}; }},
        {"behind another body and one of its shape",
         [](const Case& c) {
             return std::vector<nlohmann::json>{circle(3, true), c.body};
         }},
    };
    for (const Case& c : cases) {
        for (const Bystanders& crowd : crowds) {
            SCOPED_TRACE(std::string(c.name) + ", " + crowd.name);
            World w;
            auto objects = nlohmann::json::array();
            float y = 500;
            for (const nlohmann::json& shape : crowd.shapes(c)) {
                objects.push_back(
                    object("Bystander " + std::to_string(int(y)), {0, y, 0}, {shape}));
                y += 100;
            }
            objects.push_back(object("Body", c.from, {c.body, recorder()}));
            objects.push_back(object("Area", {0, 0, 0}, {c.other, recorder()}));
            w.load("shapes", objects);
            w.obj("Body").sweepTo(c.to);
            EXPECT_EQ(touchesOf(w, "Body").size(), c.begins ? 1u : 0u);
            EXPECT_EQ(touchesOf(w, "Area").size(), c.begins ? 1u : 0u);
        }
    }
}

TEST(Contacts, EntriesWithinOneMoveComeInTheOrderTheyAreReached) {
    World w;
    // Listed in the scene out of their order along the way, and of mixed shapes.
    w.load("order", nlohmann::json::array({
                        object("Token", {0, 0, 0}, {circle(4, true), recorder()}),
                        object("Far", {300, 0, 0}, {circle(10)}),
                        object("Near", {50, 0, 0}, {box(10, 10)}),
                        object("Wide", {180, 0, 0}, {box(200, 10)}), // begins at x = 80
                        object("Tie B", {120, 0, 0}, {circle(5)}),
                        object("Tie A", {120, 0, 0}, {box(10, 10)}),
                    }));
    engine::GameObject& token = w.obj("Token");
    token.sweepTo({400, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"),
                testing::ElementsAre("Near", "Wide", "Tie B", "Tie A", "Far"));
    // Moving back enters them again, now in the opposite order.
    w.events.clear();
    token.sweepTo({0, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"),
                testing::ElementsAre("Far", "Wide", "Tie B", "Tie A", "Near"));

    // Heading for a box's corner, the token's outline meets the corner's rounding well before
    // it would meet a side; a small circle beside the path is entered in between, either way.
    World corner;
    corner.load("corner", nlohmann::json::array({
                              object("Token", {60, 60, 0}, {circle(10, true), recorder()}),
                              object("Box", {0, 0, 0}, {box(40, 40)}),
                              object("Beside", {27.6f, 13.6f, 0}, {circle(1)}),
                              object("Across", {-27.6f, -13.6f, 0}, {circle(1)}),
                          }));
    corner.obj("Token").sweepTo({-60, -60, 0});
    EXPECT_THAT(touchesOf(corner, "Token"), testing::ElementsAre("Box", "Beside", "Across"));
    corner.events.clear();
    corner.obj("Token").sweepTo({60, 60, 0});
    EXPECT_THAT(touchesOf(corner, "Token"), testing::ElementsAre("Box", "Across", "Beside"));
}

TEST(Contacts, ScriptsMayChangeTheWorldWhileHearingABegin) {
    World w;
    w.load("row", rowScene(20));
    engine::GameObject& token = w.obj("Token");
    // Cell 05 hides the next cell and sends the token home, replacing the running walk.
    w.script("Cell 05").onTouch = [&](engine::GameObject& other) {
        w.obj("Cell 06").setActive(false);
        w.engine->tweens().moveTo(
            other, Hash({"position", Vec3{0, 0, 0}, "time", 0.2f, "oncomplete", "done"}));
    };
    w.engine->tweens().moveTo(
        token, Hash({"position", Vec3{900, 0, 0}, "speed", 3000, "oncomplete", "chain"}));
    for (int i = 0; i < 20; ++i)
        w.engine->frame(0.1);
    EXPECT_THAT(touchesOf(w, "Token"),
                ElementsAreArray({"Cell 00", "Cell 01", "Cell 02", "Cell 03", "Cell 04", "Cell 05",
                                  "Cell 04", "Cell 03", "Cell 02", "Cell 01", "Cell 00"}));
    EXPECT_TRUE(w.named("chain").empty()) << "the replaced walk never completes";
    ASSERT_EQ(w.named("done").size(), 1u);
    EXPECT_EQ(token.position(), (Vec3{0, 0, 0}));
}

// A walk is judged in short pieces, and pieces that cannot reach any edge are passed over:
// the edges must still be met on the very piece that crosses them, and an area that is
// hidden, switched off, shown or moved in between must count from the next piece on.
TEST(Contacts, ShortPiecesMeetEachEdgeOnThePieceThatCrossesIt) {
    World w;
    w.load("row", rowScene(2)); // cells span x 25..55 and 65..95; the token's radius is 5
    engine::GameObject& token = w.obj("Token");
    auto touches = [&] { return touchesOf(w, "Token").size(); };
    auto held = [&] { return w.engine->physics().touchingCount(); };
    // In steps of a quarter unit: Cell 00 is entered past x = 20 and left at 60, Cell 01
    // entered past 60 and left at 100 (an outline only touching is no contact).
    std::vector<float> enteredAt, leftAt;
    size_t heard = 0, holding = 0;
    for (float x = 0.25f; x <= 100; x += 0.25f) {
        token.sweepTo({x, 0, 0});
        if (touches() > heard) enteredAt.push_back(x);
        if (held() < holding + (touches() - heard)) leftAt.push_back(x);
        heard = touches(), holding = held();
    }
    EXPECT_THAT(enteredAt, testing::ElementsAre(20.25f, 60.25f));
    EXPECT_THAT(leftAt, testing::ElementsAre(60.0f, 100.0f));
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 00", "Cell 01"));

    // Resting well inside Cell 00 and nudged about.
    token.setPosition({40, 0, 0});
    w.events.clear();
    auto nudge = [&] {
        token.sweepTo({40.5f, 0.5f, 0});
        token.sweepTo({40, 0, 0});
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        size_t holding, begins;
    };
    auto trigger = [&](const char* path) { return w.obj(path).components().front().get(); };
    const Step steps[] = {
        {"hidden: left", [&] { w.obj("Cell 00").setActive(false); }, 0, 0},
        {"shown under it: held, no begin", [&] { w.obj("Cell 00").setActive(true); }, 1, 0},
        {"switched off: left", [&] { trigger("Cell 00")->enabled = false; }, 0, 0},
        {"switched on under it: held", [&] { trigger("Cell 00")->enabled = true; }, 1, 0},
        {"the neighbour moved under it: held, no begin",
         [&] {
             w.obj("Cell 01").setPosition({40, 1, 0});
         },
         2, 0},
        {"the neighbour moved away: left",
         [&] {
             w.obj("Cell 01").setPosition({80, 0, 0});
         },
         1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        nudge();
        EXPECT_EQ(held(), s.holding);
        EXPECT_EQ(touches(), s.begins);
    }
    // A walk inside the cell, its way clear of everything else: hidden under the token, the
    // cell is left on the walk's first piece.
    w.obj("Cell 00").setActive(false);
    w.engine->tweens().moveTo(token, Hash({"path", Path{{42, 0, 0}, {44, 1, 0}}, "speed", 100}));
    for (int i = 0; i < 30 && w.engine->tweens().count() > 0; ++i)
        w.engine->frame(0.1);
    EXPECT_EQ(w.engine->tweens().count(), 0u);
    EXPECT_EQ(held(), 0u);
    EXPECT_EQ(touches(), 0u);
    w.obj("Cell 00").setActive(true);
    // A hidden neighbour shown while the token walks up to it in short pieces is entered.
    w.obj("Cell 01").setActive(false);
    for (float x = 40.25f; x <= 58; x += 0.25f)
        token.sweepTo({x, 0, 0});
    w.obj("Cell 01").setActive(true);
    for (float x = 58.25f; x <= 70; x += 0.25f)
        token.sweepTo({x, 0, 0});
    EXPECT_THAT(touchesOf(w, "Token"), testing::ElementsAre("Cell 01"));
}
