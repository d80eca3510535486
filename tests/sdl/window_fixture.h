/*
 * Builds a scene from small JSON pieces, runs it in a real engine and lets a test read back the
 * pixels drawn at a world position. Screen ties it together: open() writes the scene file, starts
 * the engine, loads the scene and then opens an invisible window on it. Probe is a script that a
 * scene can carry to note which operations ran. Call open() before the other methods that use the
 * engine or window, since they dereference pointers that it fills.
 */
#pragma once
// A real window under SDL's offscreen driver with the software renderer, showing small
// scenes written into a temporary asset folder.
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/script.h"
#include "platform/engine/sprite.h"
#include "platform/runtime/runtime.h"
#include "platform/sdl/window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sdl::test {

using nlohmann::json;

// Window shapes the checks run at: phone sizes, and a scene started on one shape shown on another.
struct Size {
    const char* name;
    // A sceneW or sceneH of 0 means the window's own size, as Screen::open() reads it. The third
    // entry starts a 540x960 scene and shows it in a 960x540 window.
    int w, h, sceneW, sceneH;
};
inline const Size kSizes[] = {
    {"540x960", 540, 960, 0, 0},
    {"1080x1920", 1080, 1920, 0, 0},
    {"landscape window, portrait scene", 960, 540, 540, 960},
    {"started landscape", 1280, 720, 0, 0},
};

// Must run before SDL starts, which picks its drivers from the environment at that point. The
// final 1 replaces values already set outside the tests.
inline void useOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LUDO_SOFTWARE_RENDER", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Records the operations its buttons run.
class Probe : public engine::Script {
public:
    Probe() {
        // op is captured by value; it points to a string literal, so it stays valid after the
        // loop.
        for (const char* op : {"a", "b", "c"})
            operation(op, [this, op] { calls.emplace_back(op); });
        routine("later", 0.25f, [this] { calls.emplace_back("later"); });
        // Adds nothing to calls itself: "later" appears there only when the routine's own body
        // runs.
        operation("startLater", [this] { startRoutine("later"); });
    }
    std::vector<std::string> calls;
};

inline json object(std::string name, float x, float y, json components, bool active = true) {
    return {{"name", std::move(name)},
            {"active", active},
            {"position", {x, y, 0}},
            {"components", std::move(components)}};
}
// json::array is spelled out because a bare brace list of pairs that start with a string would
// become a JSON object.
inline json camera(const char* background = "#102030", float size = 500) {
    return object(
        "Main Camera", 0, 0,
        json::array(
            {{{"type", "Camera"}, {"size", size}, {"main", true}, {"background", background}}}));
}
inline json rect(float w, float h, const char* color, int order = 0) {
    return {{"type", "Sprite"},
            {"shape", "rect"},
            {"size", {w, h}},
            {"color", color},
            {"order", order}};
}

struct Color3 {
    int r, g, b;
};
// Compares each channel on its own, limits included, and ignores alpha: with the default tolerance
// a wanted 240 accepts 234 to 246.
inline bool near(engine::Color c, Color3 want, int tolerance = 6) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}
// The parse result is dereferenced unchecked, so hex must be a valid colour.
inline Color3 rgb(const char* hex) {
    const engine::Color c = *engine::Color::parse(hex);
    return {c.r, c.g, c.b};
}
inline std::string describe(engine::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// One engine, one scene folder, one window.
class Screen {
public:
    Screen() {
        useOffscreenVideo();
        std::string templ = (std::filesystem::temp_directory_path() / "ludo-sdl-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, hence the non-const string.
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temp folder");
        dir_ = templ;
        std::filesystem::create_directories(dir_ / "scenes");
    }
    // The log capture and the window were made from the engine, so they go first. The folder is
    // removed last, and through an error code so that a failed removal doesn't throw out of the
    // destructor.
    ~Screen() {
        window.reset();
        log.reset();
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Starts the scene as if on a sceneW x sceneH screen, then shows it in a w x h window.
    void open(const json& objects, int w, int h, int sceneW = 0, int sceneH = 0) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the scene is loaded.
        std::ofstream(dir_ / "scenes" / "Test.json") << json{{"objects", objects}};
        runtime::RuntimeConfig config;
        config.assetDir = dir_.string();
        config.seed = 1;
        config.screenWidth = sceneW > 0 ? sceneW : w;
        config.screenHeight = sceneH > 0 ? sceneH : h;
        engine = std::make_unique<runtime::Runtime>(config);
        log = std::make_unique<engine::LogCapture>(engine->log());
        // Registered before the load, so that a Probe component in the scene finds its script.
        engine->registerScript("Probe", [] { return std::make_unique<Probe>(); });
        if (!engine->loadSceneNow("Test")) throw std::runtime_error(engine->fatalError());
        WindowOptions options;
        options.width = w;
        options.height = h;
        options.visible = false;
        options.fontDir = std::string(LUDO_SOURCE_ASSETS) + "/fonts";
        std::string error;
        window = Window::open(options, *engine, &error);
        if (!window) throw std::runtime_error(error);
    }

    engine::Vec2 pixelOf(float x, float y) const {
        return window->view(*engine).worldToPixel({x, y});
    }
    Image frame() { return window->capture(*engine); }
    // World units in, one pixel out, with the fraction cut off. With the default camera in a
    // 540x960 window, world (0, 0) reads pixel (270, 480).
    engine::Color pixel(const Image& img, float worldX, float worldY) const {
        const engine::Vec2 p = pixelOf(worldX, worldY);
        return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Needs a scene object named "Probe" that carries the Probe script; neither lookup is checked.
    Probe& probe() { return *engine->scene()->find("Probe")->get<Probe>(); }
    // Returns a reference, so the text has to live in a member; that member is mutable because it
    // is refreshed in a const method.
    const std::string& dir() const { return dirString_ = dir_.string(); }

    std::unique_ptr<runtime::Runtime> engine;
    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<Window> window;

private:
    std::filesystem::path dir_;
    mutable std::string dirString_;
};

} // namespace sdl::test
