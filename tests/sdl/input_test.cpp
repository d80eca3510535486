// Input through real SDL events: clicks and touches reach the button under them through the
// same view mapping the drawing uses, keys press their bound buttons, the full-screen ad
// takes every press, and the window survives resizing.
#include "window_fixture.h"

#include "platform/ads/ads.h"

#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

namespace sdl::test {
namespace {

// Builds the JSON of one Button component. The operation name is what the probe records in its
// calls, so each button gets its own; a null key leaves the field out and the button answers only
// to clicks and touches.
json button(float w, float h, const char* op, const char* key = nullptr) {
    json b = {{"type", "Button"}, {"size", {w, h}}, {"target", "Probe"}, {"operation", op}};
    if (key) b["key"] = key;
    return b;
}

// A spans x -200 to -100 and B 100 to 200, both y 150 to 250, so (0, 200) is a gap between them.
// Small is only 10 units wide and has no key, which makes it the one to test the finger margin
// with.
json buttonsScene() {
    json o = json::array({camera("#000000")});
    o.push_back(object("Probe", 0, 0, {{{"type", "Script"}, {"class", "Probe"}}}));
    o.push_back(
        object("A", -150, 200, {rect(100, 100, "#ff0000"), button(100, 100, "a", "space")}));
    o.push_back(object("B", 150, 200, {rect(100, 100, "#00ff00"), button(100, 100, "b", "1")}));
    o.push_back(object("Small", 0, -200, {rect(10, 10, "#ffffff"), button(10, 10, "c")}));
    return o;
}

// The last entry puts a portrait scene in a landscape window, so a press lands right only if the
// mapping allows for the unused space beside the view.
struct WindowSize {
    const char* name;
    int w, h, sceneW, sceneH;
};
const WindowSize kWindows[] = {
    {"540x960", 540, 960, 0, 0},
    {"1080x1920", 1080, 1920, 0, 0},
    {"landscape window, portrait scene", 960, 540, 540, 960},
};

// The pixels handed to SDL are window coordinates; offscreen windows have no high-DPI
// scaling, so they equal drawable pixels here.
std::vector<std::string> pressAt(Screen& s, engine::Vec2 pixel, bool touch) {
    // Dropping earlier calls makes the returned list hold only what this one press ran.
    s.probe().calls.clear();
    if (touch)
        s.window->pushTouch(pixel.x, pixel.y);
    else
        s.window->pushClick(pixel.x, pixel.y);
    // The poll takes the press from SDL's queue, but the button's operation runs in the engine
    // frame after it. Reading the calls between the two would find nothing.
    EXPECT_TRUE(s.window->pollEvents(*s.engine, 0));
    s.engine->frame(1.0 / 30);
    return s.probe().calls;
}

TEST(SdlInput, APressReachesTheButtonUnderItAndEmptySpaceReachesNothing) {
    struct Case {
        const char* what;
        float x, y;     // world
        float dx, dy;   // then this many pixels further
        const char* op; // nullptr: nothing
    };
    // A's half size is 50, so an offset of 45 is 5 units inside its corner. The two finger cases
    // move by window pixels instead of world units, so 16 must hit and 34 must miss at every
    // window scale.
    const Case cases[] = {
        {"on A", -150, 200, 0, 0, "a"},
        {"inside A's edge", -150 + 45, 200 - 45, 0, 0, "a"},
        {"on B", 150, 200, 0, 0, "b"},
        {"empty space", 0, 200, 0, 0, nullptr},
        {"below everything", -150, -400, 0, 0, nullptr},
        {"a small button, off by less than half a finger", 0, -200, 16, 0, "c"},
        {"a small button, off by more than half a finger", 0, -200, 0, 34, nullptr},
    };
    for (const WindowSize& win : kWindows) {
        SCOPED_TRACE(win.name);
        Screen s;
        s.open(buttonsScene(), win.w, win.h, win.sceneW, win.sceneH);
        for (bool touch : {false, true}) {
            SCOPED_TRACE(touch ? "touch" : "click");
            for (const Case& c : cases) {
                // World y grows upwards and pixel y downwards, so the offsets are added after the
                // mapping: a dy of 34 lies below the small button on screen.
                engine::Vec2 p = s.pixelOf(c.x, c.y);
                p.x += c.dx;
                p.y += c.dy;
                const std::vector<std::string> calls = pressAt(s, p, touch);
                // Comparing the whole list also catches a press that runs its operation twice or
                // reaches a second button.
                if (c.op)
                    EXPECT_EQ(calls, std::vector<std::string>{c.op}) << c.what;
                else
                    EXPECT_TRUE(calls.empty())
                        << c.what << ": ran " << (calls.empty() ? "" : calls[0]);
            }
        }
    }
}

TEST(SdlInput, KeysPressTheButtonsBoundToThem) {
    Screen s;
    s.open(buttonsScene(), 540, 960);
    struct Case {
        const char* key;
        std::vector<std::string> calls;
    };
    // Return, escape and 2 belong to no button in this scene, so they must leave the list empty,
    // though the poll still reports an event for each.
    const Case cases[] = {
        {"space", {"a"}}, {"1", {"b"}}, {"return", {}}, {"escape", {}}, {"2", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        s.probe().calls.clear();
        s.window->pushKey(c.key);
        EXPECT_TRUE(s.window->pollEvents(*s.engine, 0));
        s.engine->frame(1.0 / 30);
        EXPECT_EQ(s.probe().calls, c.calls);
    }
}

TEST(SdlInput, TheInterstitialTakesEveryPressUntilItsCloseButton) {
    Screen s;
    s.open(buttonsScene(), 540, 960);
    double now = 0;
    // The window reads its time from this variable, so the test moves the clock by hand and needs
    // no sleeping.
    s.window->setClock([&] { return now; });
    ads::AdService& ads = s.engine->ads();
    ads.readyDelay = 0;
    ads.initialize("00000000", {ads::kInterstitialUnit});
    ads.loadInterstitial();
    // With no ready delay, one frame after the load is enough for the ad to be ready to show.
    s.engine->frame(0.1);
    ads.showInterstitial();
    ASSERT_TRUE(ads.interstitialShowing());
    // Lets the window meet the ad at clock 0, before the second passes. Input that comes within
    // 0.3 s of an ad coming up is ignored, as the next test checks.
    s.window->pollEvents(*s.engine, 0);
    now += 1; // long enough for a person to have seen it

    const engine::Vec2 onA = s.pixelOf(-150, 200);
    EXPECT_TRUE(pressAt(s, onA, false).empty()) << "the ad covers the game";
    s.window->pushKey("space");
    s.window->pollEvents(*s.engine, 0);
    s.engine->frame(1.0 / 30);
    EXPECT_TRUE(s.probe().calls.empty()) << "keys do not reach the game under the ad";
    EXPECT_TRUE(ads.interstitialShowing());

    // The layout is computed for the same 540x960 as the window, so its rectangles can be used
    // directly as press positions.
    const AdLayout l = adLayout(540, 960, false);
    // Beside the close button is still the ad.
    EXPECT_TRUE(pressAt(s,
                        {float(l.closeButton.x - 10),
                         float(l.closeButton.y) + 0.5f * float(l.closeButton.h)},
                        true)
                    .empty());
    // Ten pixels left of the close button does nothing even as a touch.
    EXPECT_TRUE(ads.interstitialShowing());
    // Three pixels in from the top right corner, so the whole rectangle has to respond and not
    // just its middle.
    pressAt(s, {float(l.closeButton.x + l.closeButton.w - 3), float(l.closeButton.y + 3)}, false);
    EXPECT_FALSE(ads.interstitialShowing()) << "a press in the close button's corner closes the ad";
    // Without a redraw request the closed ad would stay on screen until something else caused a
    // draw.
    EXPECT_TRUE(s.window->needsRedraw(*s.engine));
    EXPECT_EQ(pressAt(s, onA, false), std::vector<std::string>{"a"})
        << "the game has its input back";

    // Escape closes it too.
    ads.loadInterstitial();
    s.engine->frame(0.1);
    ads.showInterstitial();
    ASSERT_TRUE(ads.interstitialShowing());
    s.window->pollEvents(*s.engine, 0);
    now += 1;
    s.window->pushKey("escape");
    s.window->pollEvents(*s.engine, 0);
    s.engine->frame(1.0 / 30); // the close is an input like any press: it lands in the frame
    EXPECT_FALSE(ads.interstitialShowing());
}

TEST(SdlInput, AnInterstitialJustUpIgnoresTheTapsAndKeysMeantForTheGame) {
    Screen s;
    s.open(buttonsScene(), 540, 960);
    double now = 100;
    s.window->setClock([&] { return now; });
    ads::AdService& ads = s.engine->ads();
    ads.readyDelay = 0;
    ads.initialize("00000000", {ads::kInterstitialUnit});
    const AdLayout l = adLayout(540, 960, false);
    // The middle of the close button, where a press would close the ad at once if it were not for
    // the waiting time.
    const engine::Vec2 close{float(l.closeButton.x) + 0.5f * float(l.closeButton.w),
                             float(l.closeButton.y) + 0.5f * float(l.closeButton.h)};
    struct Way {
        const char* what;
        std::function<void()> send;
    };
    const Way ways[] = {
        {"click", [&] { s.window->pushClick(close.x, close.y); }},
        {"touch", [&] { s.window->pushTouch(close.x, close.y); }},
        {"escape", [&] { s.window->pushKey("escape"); }},
        {"enter", [&] { s.window->pushKey("return"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ads.loadInterstitial();
        s.engine->frame(0.1);
        ads.showInterstitial();
        ASSERT_TRUE(ads.interstitialShowing());
        // Drawing the ad here, with the clock still, fixes the moment from which the waiting time
        // is measured.
        s.window->capture(*s.engine); // on screen from now
        const double up = now;
        // Inputs at 0, 0.15 and 0.29 s are ignored and the one at 0.31 s closes the ad. It comes
        // just 0.02 s after an ignored one, so ignored input must not restart the wait.
        for (double after : {0.0, 0.15, 0.29, 0.31}) {
            now = up + after;
            way.send();
            s.window->pollEvents(*s.engine, 0);
            s.engine->frame(1.0 / 30);
            EXPECT_EQ(ads.interstitialShowing(), after < 0.3) << after << " s after it came up";
        }
        // Keeps the rounds apart: the first ad comes up at 100 and closes at 100.31, so the second
        // comes up at 110.31.
        now += 10;
    }
}

TEST(SdlInput, QuitEndsTheGameAndAnEmptyQueueReportsNothing) {
    Screen s;
    s.open(buttonsScene(), 540, 960);
    s.window->pollEvents(*s.engine, 0); // what opening the window queued
    // False means the poll found no event, which is how a caller tells an idle queue from a busy
    // one.
    EXPECT_FALSE(s.window->pollEvents(*s.engine, 0));
    EXPECT_FALSE(s.engine->quitRequested());
    s.window->pushQuit();
    // No frame follows: the poll itself records the quit request, while a button press needs a
    // frame to take effect.
    EXPECT_TRUE(s.window->pollEvents(*s.engine, 0.5));
    EXPECT_TRUE(s.engine->quitRequested());
}

TEST(SdlInput, ResizingTellsTheEngineAndAStormOfSizesNeverBreaksDrawingOrPresses) {
    Screen s;
    s.open(buttonsScene(), 540, 960);
    EXPECT_EQ(s.engine->screenWidth(), 540);
    EXPECT_EQ(s.engine->screenHeight(), 960);
    // Mixes a single pixel, very wide, very tall and odd sizes. Repeating the list also covers the
    // jump from its last size back to its first.
    const int sizes[][2] = {{600, 800}, {1, 1},       {2000, 300}, {300, 2000}, {799, 601},
                            {64, 64},   {1080, 1920}, {333, 777},  {960, 540}};
    for (int round = 0; round < 3; ++round)
        for (auto& wh : sizes) {
            s.window->resize(wh[0], wh[1]);
            s.window->pollEvents(*s.engine, 0);
            s.window->draw(*s.engine);
            // Compared with the size the window reports, not the one asked for; only the final
            // 960x540 is required exactly.
            EXPECT_EQ(s.engine->screenWidth(), s.window->pixelWidth());
            EXPECT_EQ(s.engine->screenHeight(), s.window->pixelHeight());
        }
    s.window->resize(960, 540);
    s.window->pollEvents(*s.engine, 0);
    ASSERT_EQ(s.window->pixelWidth(), 960);
    ASSERT_EQ(s.window->pixelHeight(), 540);
    // The scene keeps the view it started with, now pillarboxed, and presses follow it.
    const Image img = s.frame();
    EXPECT_TRUE(near(s.pixel(img, -150, 200), rgb("#ff0000")));
    EXPECT_EQ(pressAt(s, s.pixelOf(150, 200), false), std::vector<std::string>{"b"});
    // A 540x960 view fitted to a height of 540 is scaled by 0.5625 and comes out about 304 pixels
    // wide; a view stretched to the window would be 960.
    EXPECT_LT(s.window->view(*s.engine).viewport().w, 400);
}

} // namespace
} // namespace sdl::test

namespace sdl::test {
namespace {

// Restores an environment variable when the test ends.
struct EnvGuard {
    explicit EnvGuard(const char* n) : name(n) {
        // Copies the value, since the pointer from getenv may not survive a later setenv. An unset
        // variable leaves the optional empty, so the destructor unsets it again instead of setting
        // it to an empty string.
        if (const char* v = std::getenv(n)) old = v;
    }
    ~EnvGuard() {
        if (old)
            setenv(name, old->c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::optional<std::string> old;
};

TEST(SdlWindowOpen, WithoutADisplayOpeningFailsWithOneLineSuggestingHeadless) {
    // The guards come before the first change, so they save the values the process started with.
    EnvGuard display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* what;
        const char* driver; // nullptr: SDL picks
    };
    // The second case has to unset the driver again, or SDL would still see x11 from the first.
    for (Case c :
         {Case{"the X11 driver with no X server", "x11"}, Case{"whatever SDL finds", nullptr}}) {
        SCOPED_TRACE(c.what);
        if (c.driver)
            setenv("SDL_VIDEODRIVER", c.driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        runtime::Runtime e;
        std::string error;
        WindowOptions visible;
        EXPECT_FALSE(Window::open(visible, e, &error));
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(error.rfind("cannot open a window (no display?): ", 0), 0u) << error;
        EXPECT_NE(error.find("try --headless"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // Asked for by name, drawing into memory is fine.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    runtime::Runtime e;
    std::string error;
    WindowOptions hidden;
    hidden.visible = false;
    EXPECT_TRUE(Window::open(hidden, e, &error)) << error;
}

// The installed game carries no font: a font missing from where it is looked for stops the
// window before it opens, with one line naming the file and the package that brings it.
TEST(SdlWindowOpen, AMissingFontFailsWithOneLineNamingIt) {
    // The process id in the name keeps test runs side by side out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ludo-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* present; // copied into the folder, nullptr for none
        const char* missing;
    };
    // The order matters because the folder fills up: it is empty at first, so the regular font is
    // reported, then it holds that one and the bold font is reported.
    for (Case c :
         {Case{nullptr, "DejaVuSans.ttf"}, Case{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}}) {
        SCOPED_TRACE(c.missing);
        if (c.present)
            std::filesystem::copy_file(std::string(LUDO_SOURCE_ASSETS) + "/fonts/" + c.present,
                                       dir / c.present,
                                       std::filesystem::copy_options::overwrite_existing);
        runtime::Runtime e;
        WindowOptions options;
        options.visible = false;
        // Drawing offscreen rules out a missing display as the reason for the failure, leaving the
        // font.
        options.offscreen = true;
        options.fontDir = dir.string();
        std::string error;
        EXPECT_FALSE(Window::open(options, e, &error));
        EXPECT_EQ(error, "cannot read the font " + (dir / c.missing).string() +
                             " (install fonts-dejavu-core)");
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace sdl::test
