#include "internal.h"
#include "svg_icon.h"

#include "../ads/ads.h"
#include "../engine/file_read.h"
#include "../engine/scene.h"
#include "../engine/sprite.h"
#include "../runtime/runtime.h"

#include <algorithm>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>
#ifdef __linux__
#include <dlfcn.h>
#endif

namespace sdl {

View::PixelRect View::viewport() const {
    const float w = viewWidth * scale, h = viewHeight * scale;
    // A hair of tolerance so that an exact fit is not widened by rounding.
    const int x0 = std::max(0, static_cast<int>(std::floor(halfW() - 0.5f * w + 0.01f)));
    const int y0 = std::max(0, static_cast<int>(std::floor(halfH() - 0.5f * h + 0.01f)));
    const int x1 = std::min(pixelWidth, static_cast<int>(std::ceil(halfW() + 0.5f * w - 0.01f)));
    const int y1 = std::min(pixelHeight, static_cast<int>(std::ceil(halfH() + 0.5f * h - 0.01f)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

View computeView(float orthographicSize, engine::Vec2 camera, int sceneWidth, int sceneHeight,
                 int pixelWidth, int pixelHeight) {
    View v;
    v.pixelWidth = std::max(1, pixelWidth);
    v.pixelHeight = std::max(1, pixelHeight);
    v.camera = camera;
    v.viewHeight = 2 * (orthographicSize > 0 ? orthographicSize : 500.f);
    const float aspect = sceneWidth > 0 && sceneHeight > 0
                             ? static_cast<float>(sceneWidth) / static_cast<float>(sceneHeight)
                             : static_cast<float>(v.pixelWidth) / static_cast<float>(v.pixelHeight);
    v.viewWidth = v.viewHeight * aspect;
    v.scale = std::min(2 * v.halfW() / v.viewWidth, 2 * v.halfH() / v.viewHeight);
    return v;
}

View computeView(const runtime::Runtime& engine, int pixelWidth, int pixelHeight) {
    float ortho = 500;
    engine::Vec2 at{};
    if (const engine::Scene* scene = engine.scene()) {
        if (const engine::Camera* cam = scene->mainCamera()) {
            ortho = cam->orthographicSize;
            const engine::Vec3 p = cam->owner().position();
            at = {p.x, p.y};
        }
    }
    return computeView(ortho, at, engine.sceneScreenWidth(), engine.sceneScreenHeight(), pixelWidth,
                       pixelHeight);
}

void Window::Impl::logLine(const std::string& line) {
    if (log) log->error(line);
}

void Window::Impl::logError(std::string_view what) {
    // A fault that repeats every frame would flood the log: the first few lines tell enough.
    if (++errorLines > 20) return;
    std::string line = "window: " + std::string(what) + ": " + SDL_GetError();
    if (errorLines == 20) line += " (further window errors are not logged)";
    logLine(line);
}

bool Window::Impl::updateOutputSize(runtime::Runtime& engine) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        logError("cannot read the drawable size");
        SDL_GetWindowSize(window, &w, &h);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == outW && h == outH) return false;
    outW = w;
    outH = h;
    engine.setScreenSize(w, h);
    return true;
}

void Window::Impl::setMinimumSize() {
    SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
    minimumSizeSet = true;
}

void Window::Impl::clearCaches() {
    drawn.clear(); // the next frame is drawn whole
    drawnKeys.clear();
    drawnSurface = nullptr;
    for (auto& [k, t] : shapes)
        SDL_DestroyTexture(t.tex);
    shapes.clear();
    shapePixels = 0;
    for (auto& [k, t] : texts)
        SDL_DestroyTexture(t.tex);
    texts.clear();
    textPixels = 0;
}

Window::Impl::~Impl() {
    clearCaches();
    closeFaces();
    if (freetype) FT_Done_FreeType(freetype);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
}
Window::~Window() = default;

void Window::setClock(std::function<double()> seconds) {
    impl_->clock = std::move(seconds);
}

namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// Why the font cannot be read, looked at without waiting (a FIFO in its place is refused);
// empty when it can.
std::string fontProblem(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return "install fonts-dejavu-core";
    return engine::checkReadable(path, 64 * 1024 * 1024);
}

#ifdef __linux__
// Xlib ends the process when the X server goes away (killed, or the window manager killing
// our window), with its own message and exit code 1. Ours says it in the game's words and
// exits with 2; exit() still runs, so the files being written are removed.
[[noreturn]] int onDisplayLost(void*) {
    std::fputs("ludo: the connection to the display was lost (the X server ended or closed "
               "the window)\n",
               stderr);
    std::exit(2);
}

void catchDisplayLoss() {
    // SDL opened libX11 itself; the handler is set on that copy.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (set) set(&onDisplayLost);
    dlclose(x11);
}

// With no session bus named in the environment, libdbus forks and runs dbus-launch to find
// or start one for the display: several milliseconds of start-up on SDL's video start. Where
// no session bus can be found that way (no dbus-launch to run, no bus socket in the runtime
// folder), SDL is told there is none, with the same outcome: no screensaver inhibition or
// input method over D-Bus, which a session without a bus never has.
bool sessionBusUnreachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return false;
    auto present = [](const std::string& path, int mode) {
        return ::access(path.c_str(), mode) == 0;
    };
    if (const char* run = std::getenv("XDG_RUNTIME_DIR");
        run && *run && present(std::string(run) + "/bus", F_OK))
        return false;
    // Where libdbus looks for dbus-launch: its own folder, then the PATH.
    std::string dirs = "/usr/bin";
    const char* path = std::getenv("PATH");
    dirs.append(":").append(path ? path : "/bin:/usr/bin"); // execvp's default
    for (size_t at = 0; at <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', at), dirs.size());
        const std::string dir = dirs.substr(at, end - at);
        if (present((dir.empty() ? "." : dir) + "/dbus-launch", X_OK)) return false;
        at = end + 1;
    }
    return true;
}
#endif

// Where Debian's fonts-dejavu-core puts them: the installed game carries no copy.
constexpr const char* kSystemFonts = "/usr/share/fonts/truetype/dejavu";

} // namespace

SDL_RWops* openRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string* why) {
    const int fd = engine::openRegular(path, maxBytes, why);
    std::FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (fd >= 0 && !f) {
        ::close(fd);
        if (why) *why = "cannot open the file";
    }
    SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (f && !rw) {
        std::fclose(f);
        if (why) *why = SDL_GetError();
    }
    return rw;
}

namespace {

// The fonts given, else those beside the scenes (a build tree, --assets), else the system's:
// the folder, or empty with `why` set when a font there cannot be read.
std::string findFonts(const WindowOptions& options, const std::string& assetDir, std::string* why) {
    std::string fontDir = options.fontDir;
    if (fontDir.empty()) {
        fontDir = assetDir + "/fonts";
        std::error_code ec;
        if (!std::filesystem::exists(fontDir + "/DejaVuSans.ttf", ec)) fontDir = kSystemFonts;
    }
    for (const char* name : {"/DejaVuSans.ttf", "/DejaVuSans-Bold.ttf"}) {
        const std::string path = fontDir + name;
        if (const std::string problem = fontProblem(path); !problem.empty()) {
            *why = std::string("cannot read the font ")
                       .append(path)
                       .append(" (")
                       .append(problem)
                       .append(")");
            return {};
        }
    }
    return fontDir;
}

// SDL's video, on the driver asked for: the driver's name, or nullptr with `why` set. A
// driver that draws only into memory is `memoryOnly`, refused for a window to be seen unless
// asked for by name (screenshots, tests).
const char* startVideo(const WindowOptions& options, bool& memoryOnly, std::string* why) {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Only for this window: the next one picks its driver afresh.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
#ifdef __linux__
    // SDL looks for the bus once, as its video starts; the environment is put back after.
    // Set but empty is put back as it was, not removed.
    const bool noBus = sessionBusUnreachable();
    const bool wasSet = std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr;
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#endif
    const bool videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
#ifdef __linux__
    if (noBus && wasSet)
        setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    else if (noBus)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
#endif
    if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!videoReady) {
        *why = std::string("cannot open a window (no display?): ") + SDL_GetError() +
               "; try --headless";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    memoryOnly =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (memoryOnly && options.visible && !options.offscreen &&
        !(asked && std::strstr(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *why = std::string("cannot open a window (no display?): only the ") + driver +
               " video driver works here; try --headless";
        return nullptr;
    }
    return driver ? driver : "?";
}

} // namespace

// Every shape is rasterised once into a cached texture, so a frame is a handful of blits: the
// software renderer does that at a few percent of a core, starts in half the time and uses a
// fifth of the memory of an OpenGL context (far less on a CPU-only GL driver).
// LUDO_ACCELERATED_RENDER=1 asks for the GPU renderer with vertical sync.
bool Window::Impl::createRenderer(runtime::Runtime& engine, bool offscreen, const char* driver) {
    const bool vsyncWanted = engine.display().vSyncCount == 1;
    software = offscreen || !envSet("LUDO_ACCELERATED_RENDER") || envSet("LUDO_SOFTWARE_RENDER");
    if (!software) {
        renderer = SDL_CreateRenderer(
            window, -1, SDL_RENDERER_ACCELERATED | (vsyncWanted ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer) {
            engine.log().info(std::string("window: no accelerated renderer (") + SDL_GetError() +
                              "); drawing in software");
            software = true;
        }
    }
    if (!renderer) {
        // The software renderer draws into the window's own pixels; without this SDL may put
        // an OpenGL texture between them, which costs more than the drawing on a CPU driver.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    SDL_RendererInfo info;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
        engine.log().info(std::string("window: ") + driver + " video, " + info.name + " renderer");
    if (!renderer) return false;
    vsync = software ? 0 : (vsyncWanted ? 1 : 0);
#ifdef __EMSCRIPTEN__
    keepsPixels = true;
#else
    keepsPixels = software; // a GPU's back buffer is undefined after a swap
#endif
    return true;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, runtime::Runtime& engine,
                                     std::string* error) {
    auto fail = [&](const std::string& line) -> std::unique_ptr<Window> {
        if (error) *error = line;
        return nullptr;
    };
    std::string problem;
    const std::string fontDir = findFonts(options, engine.assetDir(), &problem);
    if (fontDir.empty()) return fail(problem);
#ifdef __GLIBC__
    // SDL's threads (audio, X11) would each get a malloc arena: the game allocates little
    // once running, and one arena is a few hundred kilobytes less.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The game reads keys, never typed text: X11's input method need not load the locale's
    // table of compose sequences (half a megabyte). A setting of the person's own is kept.
#ifndef _WIN32
    setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    bool memoryOnly = false;
    const char* driver = startVideo(options, memoryOnly, &problem);
    if (!driver) return fail(problem);

#ifdef __linux__
    if (driver && std::strcmp(driver, "x11") == 0) catchDisplayLoss();
#endif

    auto impl = std::make_unique<Impl>();
    impl->log = &engine.log();
    impl->clock = [] { return static_cast<double>(SDL_GetTicks64()) / 1000.0; };

    int w = std::max(options.width, 64), h = std::max(options.height, 64);
    // Keep a portrait window on a small screen: shrink it to the usable area, same shape.
    // Hidden and off-screen windows keep the size asked for: screenshots need it exact.
    SDL_Rect usable;
    if (options.visible && !memoryOnly && !options.fullscreen &&
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (w > usable.w || h > usable.h)) {
        const double k = std::min(usable.w * 0.95 / w, usable.h * 0.95 / h);
        w = std::max(64, static_cast<int>(w * k));
        h = std::max(64, static_cast<int>(h * k));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window =
        SDL_CreateWindow("Ludo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window)
        return fail(std::string("cannot open a window (no display?): ") + SDL_GetError() +
                    "; try --headless");
    // A window asked for below its minimum size is enlarged as the minimum is set: then at
    // once, as it always was; otherwise after the first frame (see draw()).
    if (w < Impl::kMinimumWidth || h < Impl::kMinimumHeight) impl->setMinimumSize();

    if (!impl->createRenderer(engine, options.offscreen, driver))
        return fail(std::string("cannot create a renderer: ") + SDL_GetError());
    if (SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND) != 0)
        impl->logError("cannot set the blend mode");

    if (const FT_Error e = FT_Init_FreeType(&impl->freetype); e != 0) {
        engine.log().error("window: no text (FreeType error " + std::to_string(e) + ")");
        impl->freetype = nullptr;
    }
    impl->fontDir = fontDir;
    impl->highContrast = options.highContrast;

#ifndef __EMSCRIPTEN__
    // A browser tab has no window icon: the page and its manifest carry the game's icons.
    impl->iconPath = engine.assetDir() + "/icon.svg";
#endif

    impl->updateOutputSize(engine);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

View Window::view(const runtime::Runtime& engine) const {
    return computeView(engine, impl_->outW, impl_->outH);
}

int Window::pixelWidth() const {
    return impl_->outW;
}
int Window::pixelHeight() const {
    return impl_->outH;
}
engine::Color Window::edgeColour() const {
    return impl_->pageEdge;
}

void Window::resize(int width, int height) {
    SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
    impl_->dirty = true;
}

int adState(const runtime::Runtime& engine) {
    auto& ads = const_cast<runtime::Runtime&>(engine).ads();
    return (ads.bannerShowing() ? 1 : 0) | (ads.interstitialShowing() ? 2 : 0) |
           (ads.bannerPosition() == ads::BannerPosition::Top ? 4 : 0);
}

bool Window::needsRedraw(const runtime::Runtime& engine) const {
    if (impl_->minimized) return false;
    return impl_->dirty || engine.changes() != impl_->drawnChanges ||
           adState(engine) != impl_->drawnAds || impl_->drawnTime < engine.effectsUntil();
}

void Window::draw(runtime::Runtime& engine, std::optional<double> drawAt) {
    Impl& m = *impl_;
    m.renderFrame(engine, drawAt, !m.keepsPixels || m.dirty || m.watchBar.has_value());
    if (m.software) {
        // Only the changed rectangles go to the screen: a walking piece is a few kilobytes.
        if (SDL_RenderFlush(m.renderer) != 0) m.logError("cannot draw");
        if (!m.damage.empty() &&
            SDL_UpdateWindowSurfaceRects(m.window, m.damage.data(),
                                         static_cast<int>(m.damage.size())) != 0)
            m.logError("cannot show the frame");
    } else {
        SDL_RenderPresent(m.renderer);
    }
    // Once the first frame is up too: on X11 the hint costs three round trips to the display,
    // and nobody drags a window's edge before it shows anything.
    if (!m.minimumSizeSet) m.setMinimumSize();
    if (!m.iconPath.empty()) {
        // The window icon, once the first frame is up (rendering the artwork takes a few
        // milliseconds); the game runs the same without it.
        // It is rasterised at a size of ours, never the one the file asks for (a
        // 30000x30000 document would take gigabytes).
        constexpr int kIconPixels = 64;
        // Drawing time grows with the file: a 1 MB single path held the window for 24 s.
        constexpr std::uintmax_t kMaxIconBytes = 64 * 1024;
        std::string why;
        const std::optional<std::string> svg = engine::readFile(m.iconPath, kMaxIconBytes, &why);
        std::vector<uint32_t> pixels;
        if (svg) pixels = drawSvgIcon(*svg, kIconPixels, &why);
        SDL_Surface* icon =
            pixels.empty()
                ? nullptr
                : SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconPixels, kIconPixels, 32,
                                                     kIconPixels * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!pixels.empty() && !icon) why = SDL_GetError();
        if (icon) {
            SDL_SetWindowIcon(m.window, icon);
            SDL_FreeSurface(icon);
        } else {
            engine.log().warning("window: no icon from " + m.iconPath + " (" + why + ")");
        }
        m.iconPath.clear();
    }
    m.drawnChanges = engine.changes();
    m.drawnTime = drawAt.value_or(engine.time());
    m.drawnAds = adState(engine);
    m.dirty = false;
}

} // namespace sdl
