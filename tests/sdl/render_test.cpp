// What the window draws: shapes in their colours where the world puts them, nothing of
// hidden objects, draw order, letterboxing, text and screenshots. Pixels are sampled in the
// middle of shapes, never compared with stored images.
#include "window_fixture.h"

#include "platform/ads/ads.h"
#include "platform/ui/text_label.h"

#include <algorithm>
#include <functional>

namespace sdl::test {
namespace {

// Builds one component with the same width and height. The keys of extra are merged in last, so
// they add to the four set here and would replace one of the same name.
json sprite(const char* shape, float size, const char* color, const json& extra = json::object()) {
    json s = {{"type", "Sprite"}, {"shape", shape}, {"size", {size, size}}, {"color", color}};
    s.update(extra);
    return s;
}

// One of everything, each at a spot of its own.
json shapesScene() {
    // The background #102030 is also the colour expected wherever nothing must be drawn, so it has
    // to differ from the colour of each shape below.
    json o = json::array({camera("#102030")});
    o.push_back(object("Rect", -150, 300, {sprite("rect", 100, "#ff0000")}));
    o.push_back(object("Rounded", 0, 300,
                       {sprite("rect", 100, "#00c000", {{"radius", 20}, {"color2", "#000000"}})}));
    o.push_back(object("Circle", 150, 300, {sprite("circle", 100, "#0000ff")}));
    o.push_back(object("Star", -150, 150, {sprite("star", 100, "#ffff00")}));
    o.push_back(object(
        "Triangle", 0, 150,
        {sprite("triangle", 100, "#ff00ff", {{"points", {{-50, -40}, {50, -40}, {0, 50}}}})}));
    o.push_back(
        object("Token", 150, 150,
               {sprite("token", 100, "#00ffff", {{"color2", "#800000"}, {"symbol", "circle"}})}));
    // A single pip sits in the middle of the die, so the sample at its position expects black, the
    // second colour, and not the white face.
    o.push_back(object("Die", -150, 0,
                       {sprite("die", 100, "#ffffff", {{"color2", "#000000"}, {"pips", 1}})}));
    o.push_back(object("Panel", 0, 0, {sprite("panel", 120, "#f0f0f0", {{"radius", 16}})}));
    o.push_back(object("Ring", 150, 0, {sprite("ring", 100, "#ff8000", {{"width", 12}})}));
    o.push_back(object("Glow", -150, -150, {sprite("glow", 100, "#00ff00", {{"width", 12}})}));
    o.push_back(object("Blank Die", 150, -150, {sprite("die", 100, "#ffffff", {{"pips", 0}})}));
    // Hidden: an inactive object, a child of an inactive parent, and a disabled sprite.
    o.push_back(object("Hidden", 0, -150, {rect(100, 100, "#ff0000")}, false));
    // The parent has nothing to draw. The child is itself active, so if it stays unseen that can
    // only come from the parent's inactive state.
    json parent = object("Parent", 0, 0, json::array(), false);
    o.push_back(parent);
    json child = object("Child", 0, -300, {rect(100, 100, "#ff0000")});
    child["parent"] = "Parent";
    o.push_back(child);
    // Enabled as the scene data stands. The test of shapes switches this sprite off once the scene
    // is open; a test that doesn't sees a red square here.
    o.push_back(object("Disabled", -150, -300, {rect(100, 100, "#ff0000")}));
    // Order: a high order drawn early in the file still ends on top; equal orders in file order.
    o.push_back(object("High", 150, -300, {rect(100, 100, "#ff0000", 5)}));
    o.push_back(object("Low", 150, -300, {rect(100, 100, "#0000ff", 1)}));
    // These two are 60 units across and reach from -450 to -390, clear of the High and Low
    // squares, whose lower edge is at -350. The two checks of order can't disturb each other.
    o.push_back(object("First", 150, -420, {rect(60, 60, "#ff0000", 2)}));
    o.push_back(object("Second", 150, -420, {rect(60, 60, "#00ff00", 2)}));
    return o;
}

// Samples are given in world units and turned into pixels by the fixture, so one table serves
// every window size. A new shape needs a spot of its own in the scene and, if its middle has a
// plain colour, a row here.
TEST(SdlRender, ShapesShowTheirColoursWhereTheWorldPutsThemAtEverySize) {
    struct Sample {
        const char* what;
        float x, y;
        Color3 want;
    };
    // The triangle's points run from 40 below its position to 50 above it, so y = 145, 5 below, is
    // well inside. The ring and the glow frame expect the background in their middle: they must
    // leave it open, not fill it.
    const Sample samples[] = {
        {"rect", -150, 300, rgb("#ff0000")},
        {"rounded rect inside its outline", 0, 300, rgb("#00c000")},
        {"circle", 150, 300, rgb("#0000ff")},
        {"star centre", -150, 150, rgb("#ffff00")},
        {"triangle centre", 0, 145, rgb("#ff00ff")},
        {"token symbol", 150, 150, rgb("#800000")},
        {"die pip", -150, 0, rgb("#000000")},
        {"panel", 0, 0, rgb("#f0f0f0")},
        {"inside a ring", 150, 0, rgb("#102030")},
        {"inside a glow frame", -150, -150, rgb("#102030")},
        {"inactive object", 0, -150, rgb("#102030")},
        {"child of an inactive parent", 0, -300, rgb("#102030")},
        {"disabled sprite", -150, -300, rgb("#102030")},
        {"higher order on top", 150, -300, rgb("#ff0000")},
        {"later of equal orders on top", 150, -420, rgb("#00ff00")},
        {"empty space", -150, -420, rgb("#102030")},
    };
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        Screen s;
        s.open(shapesScene(), size.w, size.h, size.sceneW, size.sceneH);
        // Done on the live scene and before the frame is drawn, since the scene data leaves the
        // sprite enabled.
        s.engine->scene()->find("Disabled")->get<engine::Sprite>()->enabled = false;
        const Image img = s.frame();
        // The size is asserted first because every later sample is a position within this image.
        ASSERT_EQ(img.width, size.w);
        ASSERT_EQ(img.height, size.h);
        for (const Sample& p : samples) {
            const engine::Color c = s.pixel(img, p.x, p.y);
            EXPECT_TRUE(near(c, p.want)) << p.what << ": got " << describe(c);
        }
        // Shapes whose middle is not their colour: the band of a ring and of a glow, the
        // edge of a token, the face of a blank die.
        const engine::Color ring = s.pixel(img, 150 + 44, 0);
        // The ring is 100 across with a band 12 wide, so the band lies between 38 and 50 from the
        // centre and 44 is its middle. The bounds are loose about shading but still shut out the
        // background, whose red is only 16.
        EXPECT_GT(ring.r, 200) << describe(ring);
        EXPECT_GT(ring.r, ring.b + 60) << describe(ring);
        const engine::Color glow = s.pixel(img, -150 + 44, -150);
        // A glow fades, so the test asks for a clear lead of green over red instead of an exact
        // colour. The background would fail: its green is 32 and its red 16, a lead of 16.
        EXPECT_GT(glow.g, glow.r + 60) << describe(glow);
        EXPECT_GT(glow.g, 150) << describe(glow);
        // 38 units left of the centre is outside the symbol but still on the token. The symbol's
        // #800000 has red 128 and no green or blue, so it would fail all three checks below.
        const engine::Color token = s.pixel(img, 150 - 38, 150);
        EXPECT_GT(token.g, 120) << describe(token);
        EXPECT_GT(token.b, 120) << describe(token);
        EXPECT_LT(token.r, 100) << describe(token);
        const engine::Color blank = s.pixel(img, 150, -150);
        EXPECT_TRUE(blank.r > 200 && blank.g > 200 && blank.b > 200) << describe(blank);
        // The rounded rect's outline and the circle's edge: the colour stops at the bounds.
        EXPECT_TRUE(near(s.pixel(img, 0, 300 + 49.2f), {0, 0, 0}, 40))
            << describe(s.pixel(img, 0, 349.2f));
        // The circle's radius is 50. Four units beyond it must be background and four units inside
        // it full blue, which leaves the pixels right at the edge free to be blended.
        EXPECT_TRUE(near(s.pixel(img, 150 + 54, 300), rgb("#102030")));
        EXPECT_TRUE(near(s.pixel(img, 150 + 46, 300), rgb("#0000ff")));
    }
}

// Frames reuse what did not change since the last one; after any change the picture must be
// what a window drawing the scene for the first time shows.
TEST(SdlRender, AFrameAfterChangesMatchesAFreshDrawOfTheSameScene) {
    using Change = std::function<void(engine::Scene&)>;
    // Within this test the name means the live sprite component of an object in a scene, and hides
    // the helper above that builds scene data.
    auto sprite = [](engine::Scene& sc, const char* path) {
        return sc.find(path)->get<engine::Sprite>();
    };
    // The changes build on one another and their order matters: the die has to tumble before it
    // can turn the other way and then land. A step added in the middle alters the scene that all
    // later steps are compared on.
    const std::pair<const char*, Change> changes[] = {
        {"a shape moves",
         [](engine::Scene& sc) {
             // A move of 10 and 30 units is less than the circle's width, so the old and new
             // places overlap. The part it left has to be cleared without harming the part it
             // still covers.
             sc.find("Circle")->setPosition({140, 270, 0});
         }},
        {"a low shape is hidden", [](engine::Scene& sc) { sc.find("Rect")->setActive(false); }},
        {"a shape is recoloured",
         [&](engine::Scene& sc) {
             sprite(sc, "Star")->color = {0, 200, 255, 255};
         }},
        {"a die shows another face", [&](engine::Scene& sc) { sprite(sc, "Die")->pips = 6; }},
        // A tumbling die is turned and resized as it is copied: its whole turned box must
        // be redrawn, where it was and where it is.
        {"a die tumbles",
         [&](engine::Scene& sc) {
             sprite(sc, "Die")->hint = {{12, 20}, 1.1f, 1, 0.9f};
         }},
        {"the die turns the other way",
         [&](engine::Scene& sc) {
             sprite(sc, "Die")->hint = {{-15, 5}, 0.9f, 1, -0.5f};
         }},
        {"the die lands", [&](engine::Scene& sc) { sprite(sc, "Die")->hint = {}; }},
        {"a shape hops",
         [&](engine::Scene& sc) {
             sprite(sc, "Circle")->hint = {{0, 12}, 1.13f, 1};
         }},
        {"a hidden object shows", [](engine::Scene& sc) { sc.find("Hidden")->setActive(true); }},
        {"a high shape moves",
         [](engine::Scene& sc) {
             // High covered Low exactly. Moved from 150 to 100 it spans 50 to 150, so Low, which
             // spans 100 to 200, must reappear in blue on its right half and stay covered on its
             // left.
             sc.find("High")->setPosition({100, -300, 0});
         }},
        {"the camera zooms", [](engine::Scene& sc) { sc.mainCamera()->orthographicSize = 450; }},
        {"the camera pans",
         [](engine::Scene& sc) {
             // No object moves, yet each one lands elsewhere on the screen, so nothing kept at its
             // old place may remain.
             sc.mainCamera()->owner().setPosition({30, -20, -10});
         }},
    };
    // This one window lives through all the changes, while a new one is opened for each
    // comparison. Anything wrongly left over from an earlier step therefore shows up as a
    // difference.
    Screen kept;
    kept.open(shapesScene(), 540, 960);
    // A few draws of the unchanged scene come first, so the first change already meets a window
    // that has something to reuse.
    for (int i = 0; i < 3; ++i)
        kept.window->draw(*kept.engine);
    for (size_t n = 0; n < std::size(changes); ++n) {
        SCOPED_TRACE(changes[n].first);
        changes[n].second(*kept.engine->scene());
        // Drawn as the window loop draws: only what changed is redrawn.
        kept.window->draw(*kept.engine);
        const Image changed = kept.window->shown();
        // A second draw with nothing changed in between must keep the same picture, which catches
        // a redraw that is right once and then falls back to older content.
        kept.window->draw(*kept.engine);
        const Image again = kept.window->shown();
        Screen fresh;
        fresh.open(shapesScene(), 540, 960);
        // The fresh scene gets all changes up to and including this one, to match what the kept
        // scene has gone through. At n = 2 it has the circle moved, the rect hidden and the star
        // recoloured.
        for (size_t k = 0; k <= n; ++k)
            changes[k].second(*fresh.engine->scene());
        const Image want = fresh.frame();
        // Equal sizes are asserted first, as the loop below indexes all three images by the length
        // of one.
        ASSERT_EQ(changed.pixels.size(), want.pixels.size());
        size_t differ = 0, differAgain = 0;
        for (size_t p = 0; p < want.pixels.size(); ++p) {
            // The comparison is exact, without tolerance. Each mismatch adds 1, so a failure tells
            // how much of the picture is wrong and not just that it is.
            differ += changed.pixels[p] != want.pixels[p];
            differAgain += again.pixels[p] != want.pixels[p];
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(differAgain, 0u);
    }
}

TEST(SdlRender, LetterboxBarsShowTheCameraBackgroundNotTheWorldBeyondTheView) {
    json o = json::array({camera("#203040")});
    // The square reaches far past the view on all sides, so bars that let the world through would
    // be red.
    o.push_back(object("Huge", 0, 0, {rect(5000, 5000, "#ff0000")}));
    for (const Size& size :
         {Size{"pillarbox", 960, 540, 540, 960}, Size{"letterbox", 540, 960, 960, 540}}) {
        SCOPED_TRACE(size.name);
        Screen s;
        s.open(o, size.w, size.h, size.sceneW, size.sceneH);
        const Image img = s.frame();
        // The samples are placed from the window's own viewport. A 540 by 960 shape fitted into a
        // height of 540 pixels is about 304 wide, which leaves broad bars at the left and right of
        // a 960 wide window.
        const View::PixelRect vp = s.window->view(*s.engine).viewport();
        ASSERT_GT(vp.w, 0);
        EXPECT_TRUE(near(img.at(size.w / 2, size.h / 2), rgb("#ff0000")));
        // Two pixels inside the corner must already be world, so the view is filled right up to
        // the bars.
        EXPECT_TRUE(near(img.at(vp.x + 2, vp.y + 2), rgb("#ff0000")));
        // Just outside the view on either side.
        const bool bars_left_right = size.w > size.h;
        // Both samples lie in the second pixel outside the view. Before it that is vp.x - 2; after
        // it, vp.x + vp.w is already the first pixel outside, so adding 1 gives the second.
        const int ax = bars_left_right ? vp.x - 2 : size.w / 2,
                  ay = bars_left_right ? size.h / 2 : vp.y - 2;
        const int bx = bars_left_right ? vp.x + vp.w + 1 : size.w / 2;
        const int by = bars_left_right ? size.h / 2 : vp.y + vp.h + 1;
        EXPECT_TRUE(near(img.at(ax, ay), rgb("#203040"))) << describe(img.at(ax, ay));
        EXPECT_TRUE(near(img.at(bx, by), rgb("#203040"))) << describe(img.at(bx, by));
    }
}

TEST(SdlRender, WithoutACameraTheViewIsOrtho500AtTheOrigin) {
    Screen s;
    // At 0.96 pixels per unit the square is about 38 pixels across. Sampling its middle fails if
    // the default scale or origin puts it more than about 19 pixels off.
    s.open(json::array({object("Corner", -200, 400, {rect(40, 40, "#00ff00")})}), 540, 960);
    const Image img = s.frame();
    // 540 x 960 shows 562.5 x 1000 world units: (-200, 400) is at (540/2 - 200*0.96, 480 -
    // 400*0.96).
    EXPECT_TRUE(near(img.at(78, 96), rgb("#00ff00"))) << describe(img.at(78, 96));
    // With no camera to give a background colour, the empty part of the window is black.
    EXPECT_TRUE(near(img.at(10, 10), {0, 0, 0}));
}

// Ink: pixels that differ from the background.
struct Ink {
    // The limits start inside out, so the first pixel found sets all four. If nothing is found the
    // count stays 0 and the minimum stays above the maximum, which makes any width taken from them
    // negative.
    int count = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool sawColour = false;
};
// Scans the rectangle from x0, y0 up to but not including x1, y1, clipped to the image so that
// callers may pass a box reaching past it. The wide tolerance of 40 against the background leaves
// out faint glyph edges; the narrow one of 12 decides whether the text's own colour was seen.
Ink inkIn(const Image& img, int x0, int y0, int x1, int y1, Color3 bg, Color3 colour) {
    Ink ink;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const engine::Color c = img.at(x, y);
            if (near(c, bg, 40)) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            // One pixel of the right colour is enough, since thin strokes can be mostly blended
            // edges.
            ink.sawColour = ink.sawColour || near(c, colour, 12);
        }
    return ink;
}

TEST(SdlRender, TextIsDrawnInItsColourAlignedOnItsPosition) {
    json o = json::array({camera("#000000")});
    auto label = [](const char* text, const char* align, bool bold) {
        return json{{"type", "Text"},     {"text", text},   {"size", 40},
                    {"color", "#ffcc00"}, {"align", align}, {"bold", bold}};
    };
    // The labels stand at least 150 units apart in height, so a search 50 units above and below
    // one never meets another.
    o.push_back(object("Centre", 0, 300, {label("HELLO", "center", true)}));
    o.push_back(object("Left", -100, 0, {label("Left", "left", false)}));
    o.push_back(object("Right", 100, -300, {label("Right", "right", false)}));
    o.push_back(object("Hidden", 0, 150, {label("HIDDEN", "center", true)}, false));
    for (const Size& size :
         {Size{"540x960", 540, 960, 0, 0}, Size{"1080x1920", 1080, 1920, 0, 0}}) {
        SCOPED_TRACE(size.name);
        Screen s;
        s.open(o, size.w, size.h);
        const Image img = s.frame();
        // Pixels per world unit. Tolerances on lengths are multiplied by k and the pixel count by
        // k * k, so the same limits hold at both window sizes.
        const float k = s.window->view(*s.engine).scale;
        const Color3 bg{0, 0, 0}, gold = rgb("#ffcc00");
        // Distances from the label's position to each side of the search box, not its full size.
        // The box is wide to both sides so that text aligned the wrong way is still found and then
        // fails the checks on its edges.
        const int boxH = static_cast<int>(50 * k), boxW = static_cast<int>(260 * k);
        struct Case {
            const char* name;
            float x, y;
            int align; // -1 left, 0 centre, 1 right
        };
        for (Case c :
             {Case{"centre", 0, 300, 0}, Case{"left", -100, 0, -1}, Case{"right", 100, -300, 1}}) {
            SCOPED_TRACE(c.name);
            const engine::Vec2 p = s.pixelOf(c.x, c.y);
            const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
            const Ink ink = inkIn(img, px - boxW, py - boxH, px + boxW, py + boxH, bg, gold);
            // Glyphs of 40 units: a good number of pixels, in the label's own colour.
            EXPECT_GT(ink.count, static_cast<int>(200 * k * k));
            EXPECT_TRUE(ink.sawColour);
            // Vertically centred on the position.
            EXPECT_NEAR((ink.minY + ink.maxY) / 2.0, p.y, 6 * k);
            EXPECT_LT(ink.maxY - ink.minY, 45 * k);
            if (c.align == 0) {
                EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, p.x, 4 * k);
            }
            // Left aligned text starts at its position: at most 2 pixels before it, and less than
            // 10 units after it to allow for the blank margin of the first glyph. Right alignment
            // below mirrors this.
            if (c.align < 0) {
                EXPECT_GE(ink.minX, px - 2);
                EXPECT_LT(ink.minX, static_cast<float>(px) + 10 * k);
            }
            if (c.align > 0) {
                EXPECT_LE(ink.maxX, px + 2);
                EXPECT_GT(ink.maxX, static_cast<float>(px) - 10 * k);
            }
        }
        // The hidden label could appear anywhere along its row, so the full width of the window is
        // searched and not a single pixel may differ.
        const engine::Vec2 h = s.pixelOf(0, 150);
        EXPECT_EQ(inkIn(img, 0, static_cast<int>(h.y) - boxH, size.w, static_cast<int>(h.y) + boxH,
                        bg, gold)
                      .count,
                  0);
    }
}

TEST(SdlRender, TextChangesShowOnTheNextFrame) {
    json o = json::array({camera("#000000")});
    o.push_back(object("Score", 0, 0,
                       {{{"type", "Text"}, {"text", "1"}, {"size", 60}, {"color", "#ffffff"}}}));
    Screen s;
    s.open(o, 540, 960);
    const engine::Vec2 p = s.pixelOf(0, 0);
    // Each call draws a new frame and measures it, so it has to be called once before and once
    // after the text is changed.
    auto inkWidth = [&] {
        const Image img = s.frame();
        const Ink ink = inkIn(img, 0, static_cast<int>(p.y) - 60, 540, static_cast<int>(p.y) + 60,
                              {0, 0, 0}, {255, 255, 255});
        return ink.maxX - ink.minX;
    };
    const int one = inkWidth();
    s.engine->scene()->find("Score")->get<ui::TextLabel>()->text = "1000";
    const int thousand = inkWidth();
    // Also proves that there was ink at all, as the width would be negative without any. A stale
    // picture would make both widths equal and fail the next check.
    EXPECT_GT(one, 5);
    EXPECT_GT(thousand, 3 * one);
}

TEST(SdlRender, AdsAreDrawnOverTheGame) {
    json o = json::array({camera("#000000")});
    o.push_back(object("Field", 0, 0, {rect(2000, 2000, "#3366ff")}));
    Screen s;
    s.open(o, 540, 960);
    ads::AdService& ads = s.engine->ads();
    // Set before anything is loaded, so that the banner can be expected in the very next frame.
    ads.readyDelay = 0;
    ads.initialize("00000000", {ads::kBannerUnit, ads::kInterstitialUnit});
    ads.loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Bottom);
    // Supplies the rectangles that the samples below are placed from, so they follow the layout
    // instead of repeating its numbers.
    const AdLayout l = adLayout(540, 960, false);
    Image img = s.frame();
    // The banner's light card at the bottom, the game above it.
    EXPECT_TRUE(
        near(img.at(l.banner.x + l.banner.w - 6, l.banner.y + l.banner.h / 2), {250, 250, 250}, 8));
    EXPECT_TRUE(near(img.at(270, l.banner.y - 10), rgb("#3366ff")));
    ads.loadInterstitial();
    // Readiness comes with engine frames, so a few are run. The limit of three turns an advert
    // that never gets ready into a failure and not an endless loop.
    for (int i = 0; i < 3 && !ads.interstitialReady(); ++i)
        s.engine->frame(0.1);
    ASSERT_TRUE(ads.interstitialReady());
    ads.showInterstitial();
    ASSERT_TRUE(ads.interstitialShowing());
    img = s.frame();
    // A dark backdrop over the game, a white card in the middle, a close button.
    const engine::Color backdrop = img.at(4, 480);
    // The field's own #3366ff adds up to 408 over its channels, so a sum below 120 means that the
    // game is really darkened here.
    EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, 120) << describe(backdrop);
    EXPECT_TRUE(near(img.at(l.card.x + 8, l.card.y + l.card.h / 2), {255, 255, 255}, 4));
    // A tenth of the button right of its centre and a tenth above it: in a square button that
    // point is on a diagonal arm of the cross.
    const engine::Color close =
        img.at(l.closeButton.x + l.closeButton.w / 2 + l.closeButton.w / 10,
               l.closeButton.y + l.closeButton.h / 2 - l.closeButton.h / 10);
    EXPECT_GT(close.r + close.g + close.b, 3 * 200) << "the cross is white: " << describe(close);
}

TEST(SdlScreenshot, SavesAReadablePngOfTheDrawableSize) {
    for (const Size& size :
         {Size{"540x960", 540, 960, 0, 0}, Size{"landscape", 960, 540, 540, 960}}) {
        SCOPED_TRACE(size.name);
        Screen s;
        s.open(shapesScene(), size.w, size.h, size.sceneW, size.sceneH);
        const std::string path = s.dir() + "/shot.png";
        ASSERT_TRUE(s.window->savePng(*s.engine, path));
        std::string error;
        const std::optional<Image> png = loadImage(path, &error);
        ASSERT_TRUE(png) << error;
        EXPECT_EQ(png->width, size.w);
        EXPECT_EQ(png->height, size.h);
        EXPECT_TRUE(near(s.pixel(*png, -150, 300), rgb("#ff0000")));
        EXPECT_TRUE(near(s.pixel(*png, 150, 300), rgb("#0000ff")));
        // The corner holds only background, and it has to be saved as opaque.
        EXPECT_EQ(png->at(0, 0).a, 255);
    }
}

TEST(SdlScreenshot, AnUnwritablePathFailsWithOneLineNamingIt) {
    Screen s;
    s.open(shapesScene(), 540, 960);
    const std::string path = s.dir() + "/no/such/folder/shot.png";
    s.log->lines.clear(); // what opening the window said
    EXPECT_FALSE(s.window->savePng(*s.engine, path));
    // Asserted, not just expected, because the next line reads the first entry. The log was
    // emptied after opening, so this one line comes from the failed save.
    ASSERT_EQ(s.log->lines.size(), 1u);
    EXPECT_NE(s.log->lines[0].find(path), std::string::npos) << s.log->lines[0];
    std::string error;
    EXPECT_FALSE(loadImage(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
}

// Follows one window through its states: a draw settles it, and a reported change or a new banner
// unsettles it again. Each check depends on the draw before it.
TEST(SdlRedraw, NeededOnlyAfterSomethingChanged) {
    Screen s;
    s.open(shapesScene(), 540, 960);
    EXPECT_TRUE(s.window->needsRedraw(*s.engine)) << "nothing drawn yet";
    s.window->draw(*s.engine);
    EXPECT_FALSE(s.window->needsRedraw(*s.engine));
    s.engine->frame(1.0 / 30);
    EXPECT_FALSE(s.window->needsRedraw(*s.engine)) << "an idle frame changes nothing";
    s.engine->markChanged();
    EXPECT_TRUE(s.window->needsRedraw(*s.engine));
    s.window->draw(*s.engine);
    EXPECT_FALSE(s.window->needsRedraw(*s.engine));
    s.engine->ads().initialize("00000000", {ads::kBannerUnit});
    s.engine->ads().loadBanner(ads::BannerSize::Standard, ads::BannerPosition::Top);
    EXPECT_TRUE(s.window->needsRedraw(*s.engine)) << "the banner appeared";
    s.window->draw(*s.engine);
    EXPECT_FALSE(s.window->needsRedraw(*s.engine));
}

} // namespace
} // namespace sdl::test

namespace sdl::test {
namespace {

// The wait is the time to the next thing due, but never more than the cap passed in. Too long a
// wait would make timed actions late.
TEST(SdlRedraw, TheLoopSleepsUntilSomethingIsDue) {
    Screen s;
    json o = shapesScene();
    o.push_back(object("Probe", 0, 0, {{{"type", "Script"}, {"class", "Probe"}}}));
    s.open(o, 540, 960);
    EXPECT_DOUBLE_EQ(Window::idleWait(*s.engine, 0.5), 0.5) << "nothing due: the idle cap";
    s.engine->frame(0.05);
    s.probe().call("startLater");
    // The action is now due in 0.25 s, below the cap of 0.5. With a cap of 0.1, as on the next
    // line, the cap wins.
    EXPECT_NEAR(Window::idleWait(*s.engine, 0.5), 0.25, 1e-6);
    EXPECT_NEAR(Window::idleWait(*s.engine, 0.1), 0.1, 1e-6);
    s.engine->frame(0.2);
    // 0.2 of the 0.25 s have been played, so 0.05 remain. The next frame of 0.1 s steps past that
    // moment and the action must have run exactly once.
    EXPECT_NEAR(Window::idleWait(*s.engine, 0.5), 0.05, 1e-6);
    s.engine->frame(0.1);
    EXPECT_EQ(s.probe().calls, std::vector<std::string>{"later"});
    s.engine->loadScene("Test");
    EXPECT_EQ(Window::idleWait(*s.engine, 0.5), 0) << "a scene load is pending: no sleeping";
}

} // namespace
} // namespace sdl::test
