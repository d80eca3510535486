#pragma once
// The SDL2 window backend: a window that draws the engine's current scene, turns mouse,
// touch and keyboard input into engine presses, saves screenshots, and a mixer on SDL audio.
// Nothing in this header needs SDL; the SDL types stay inside src/platform/sdl.
//
// The game binary loads this backend as a module only when it opens a window, so a headless
// run never maps the window, sound and image libraries. It reaches the module through
// `Backend` (looked up by name) and the virtual members below; everything else here is for
// code linked with the backend (tests).
#include "../audio/audio.h"
#include "../engine/math.h"
#include "../runtime/runtime.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
} // namespace engine
namespace runtime {
class Runtime;
}

namespace sdl {

struct WindowOptions {
    int width = 540, height = 960;
    bool fullscreen = false;
    bool visible = true;
    // Draw into memory with the software renderer, whatever display there is (screenshots);
    // a video driver named in the environment still wins.
    bool offscreen = false;
    std::string fontDir; // empty: <assetDir>/fonts, then the system's DejaVu fonts
    bool highContrast = false;
};

// How the camera's view sits in the drawable: the view (world height 2*orthographicSize, the
// width from the aspect of the screen the scene started on) scaled uniformly to fit the
// drawable and centred; the rest is letterbox. World y is up, pixel y is down.
struct View {
    float scale = 1;       // pixels per world unit
    engine::Vec2 camera{}; // world point at the centre of the view
    float viewWidth = 0;   // world units
    float viewHeight = 0;  // world units
    int pixelWidth = 0;    // the drawable
    int pixelHeight = 0;

    engine::Vec2 worldToPixel(engine::Vec2 world) const {
        return {halfW() + (world.x - camera.x) * scale, halfH() - (world.y - camera.y) * scale};
    }
    engine::Vec2 pixelToWorld(engine::Vec2 pixel) const {
        return {camera.x + (pixel.x - halfW()) / scale, camera.y - (pixel.y - halfH()) / scale};
    }
    float halfW() const { return 0.5f * static_cast<float>(pixelWidth); }
    float halfH() const { return 0.5f * static_cast<float>(pixelHeight); }
    // The drawable area the view covers, in pixels: x, y, w, h (rounded outwards).
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
    };
    PixelRect viewport() const;
};

// The mapping for a camera of `orthographicSize` at `camera`, a scene started on a screen of
// sceneWidth x sceneHeight (0 or less: the drawable itself), shown in a drawable of
// pixelWidth x pixelHeight. Drawing and hit testing both use this one function.
View computeView(float orthographicSize, engine::Vec2 camera, int sceneWidth, int sceneHeight,
                 int pixelWidth, int pixelHeight);
// The same for the engine's current scene: its main camera, or an ortho 500 camera at the
// origin when there is none.
View computeView(const runtime::Runtime& engine, int pixelWidth, int pixelHeight);

// Pixels read back from a frame or a PNG: row-major, 0xAARRGGBB.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    engine::Color at(int x, int y) const;
};

// Reads a PNG; nullopt and `error` set on failure.
std::optional<Image> loadImage(const std::string& path, std::string* error = nullptr);

// Screen-space rectangles of the test ads, for a drawable of w x h pixels.
struct AdLayout {
    View::PixelRect banner;      // at the bottom centre or the top centre
    View::PixelRect card;        // the interstitial's card
    View::PixelRect closeButton; // the interstitial's close button, at least 44 px square
};
AdLayout adLayout(int pixelWidth, int pixelHeight, bool bannerAtTop);

// What the bar along the bottom edge shows while a match is watched.
struct WatchBar {
    double fraction = 0; // of the match played, 0 to 1
    std::string label;   // the match time
    std::string status;  // "paused", "end of the match", ...
    std::string speed;   // the speed button's text ("1x")
    std::string message; // a difference that stopped the playback, shown over the board
};

class Window {
public:
    // Opens the window and its renderer; nullptr with `error` set to one line when there is
    // no display. Tells the engine the drawable size.
    static std::unique_ptr<Window> open(const WindowOptions& options, runtime::Runtime& engine,
                                        std::string* error);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Waits up to maxWaitSeconds for the first event (0: no wait), then handles every queued
    // event. True when something happened that needs a redraw.
    virtual bool pollEvents(runtime::Runtime& engine, double maxWaitSeconds);
    // Draws the current scene and the ad overlays, and presents; `drawAt` as for savePng.
    virtual void draw(runtime::Runtime& engine, std::optional<double> drawAt = std::nullopt);
    // Something changed since the last draw: the engine, the window or the ads.
    virtual bool needsRedraw(const runtime::Runtime& engine) const;
    // How long the loop may sleep in pollEvents: 0 while something animates (a tween or a
    // presentation effect), else until the
    // next routine or ad notification is due, at most `idleSeconds`.
    static double idleWait(const runtime::Runtime& engine, double idleSeconds = 0.5) {
        if (engine.animating() || engine.effectsRunning()) return 0;
        double wait = idleSeconds;
        if (auto due = engine.nextDue()) wait = std::min(wait, *due - engine.time());
        return std::max(wait, 0.0);
    }

    // Watching a match: while a handler is set, taps and keys reach it as controls and never
    // the game: "space", "right", "1", "2", "4", "8", "escape", a tap ("tap") and the speed
    // button ("speed"). The bar is drawn along the bottom edge from then on.
    virtual void watch(std::function<void(std::string_view control)> handler);
    virtual void setWatchBar(WatchBar bar);

    // Draws a frame and writes it as a PNG; false with a log line on failure. `drawAt` is
    // the game time its drawing-only effects are shown at (default: the engine's time).
    // Once `stop` says so (a signal) the file is given up, quietly: a large frame takes
    // seconds to encode.
    virtual bool savePng(runtime::Runtime& engine, const std::string& path,
                         std::optional<double> drawAt = std::nullopt,
                         const std::function<bool()>& stop = {});
    // Draws a frame and reads it back.
    Image capture(runtime::Runtime& engine, std::optional<double> drawAt = std::nullopt);
    // Reads back what the last draw left in the window, without drawing.
    Image shown();

    // The current mapping between the engine's world and the drawable.
    View view(const runtime::Runtime& engine) const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The colour the last frame showed at its edge; in a browser the page round the canvas
    // (a notch's safe-area strips) takes it, so a dialog's dim covers the whole screen.
    engine::Color edgeColour() const;
    // Asks for a new window size in window coordinates (the drawable follows).
    void resize(int width, int height);

    // Queues real input events, handled by the next pollEvents: autoplay, demos and tests.
    // Positions in window coordinates.
    void pushClick(float x, float y);
    void pushTouch(float x, float y);
    void
    pushKey(const std::string& key); // "space", "return", "escape", "right", "1".."9", "a".."z"
    void pushQuit();
    // The clock, in seconds, that a person's input is timed by (a test sets its own).
    void setClock(std::function<double()> seconds);

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Sound on SDL's audio device: WAV clips converted once to the device's format, mixed into
// a few voices by SDL's audio thread. The log must outlive the mixer.
class SdlMixer : public audio::Mixer {
public:
    // nullptr after one log line when there is no audio device: use a NullMixer then.
    static std::unique_ptr<SdlMixer> open(engine::Log& log);
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    int load(const std::string& path) override;
    // Playing a source again while its sound still plays restarts it.
    void play(const audio::AudioClip& clip, uint64_t source, float volume, bool loop) override;

    // Voices playing now.
    int playing() const;

    // Called by the loop with a steady clock in seconds: once nothing has played for
    // kLingerSeconds the audio device is closed, so an idle game has no audio thread
    // waking it. The clips stay loaded; the next play opens the device again first.
    virtual void update(double now);
    static constexpr double kLingerSeconds = 1.0;
    // Muted, the device is closed at once (paused in a browser, whose audio context only a
    // person's gesture may start again) and no play opens it.
    static constexpr int kVoices = 16;
    bool deviceOpen() const { return device_ != 0; }

    struct Voice {
        uint64_t source = 0;
        int clip = -1;  // -1: free
        size_t at = 0;  // next sample
        int volume = 0; // 0..128
        bool loop = false;
    };

protected:
    void mutedChanged() override;

private:
    explicit SdlMixer(engine::Log& log) : log_(&log) {}
    bool openDevice(std::string* error);
    static void mix(void* self, uint8_t* out, int bytes);
    engine::Log* log_;
    uint32_t device_ = 0;                     // SDL_AudioDeviceID, 0 while closed
    std::vector<std::vector<int16_t>> clips_; // kMixChannels at kMixRate
    Voice voices_[kVoices];                   // touched by the audio thread under its lock
    bool warnedReopen_ = false;
    double silentSince_ = -1;
    bool warnedFull_ = false;
};

// The backend's entry points, for a binary that loads it as a module.
struct Backend {
    std::unique_ptr<Window> (*openWindow)(const WindowOptions&, runtime::Runtime&, std::string*);
    std::unique_ptr<SdlMixer> (*openMixer)(engine::Log&);
};
const Backend& backend();

} // namespace sdl

// The module's one exported name; returns sdl::backend().
extern "C" const sdl::Backend* ludo_window_backend();
