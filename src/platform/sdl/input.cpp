// Events: mouse, touch and keys become engine presses; window changes ask for a redraw.
#include "internal.h"

#include "../ads/ads.h"
#include "../runtime/runtime.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

// A finger is about 44 pixels wide: smaller buttons still take a press that close.
constexpr float kMinTouchHalf = 22;

const char* keyName(SDL_Keycode k) {
    switch (k) {
    case SDLK_SPACE:
        return "space";
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return "return";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return "escape";
    case SDLK_1:
    case SDLK_KP_1:
        return "1";
    case SDLK_2:
    case SDLK_KP_2:
        return "2";
    case SDLK_3:
    case SDLK_KP_3:
        return "3";
    case SDLK_4:
    case SDLK_KP_4:
        return "4";
    default:
        break;
    }
    // Letters by the key's own name ("y", "n", "p", "h", "m"), whatever the layout.
    static const char* const letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                          "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                          "s", "t", "u", "v", "w", "x", "y", "z"};
    if (k >= SDLK_a && k <= SDLK_z) return letters[k - SDLK_a];
    return nullptr;
}

// The controls of a watched match: pause, jump, the four speeds and quit.
const char* watchKeyName(SDL_Keycode k) {
    switch (k) {
    case SDLK_RIGHT:
        return "right";
    case SDLK_8:
    case SDLK_KP_8:
        return "8";
    case SDLK_SPACE:
    case SDLK_ESCAPE:
    case SDLK_1:
    case SDLK_KP_1:
    case SDLK_2:
    case SDLK_KP_2:
    case SDLK_4:
    case SDLK_KP_4:
        return keyName(k);
    default:
        return nullptr; // nothing else means anything while watching
    }
}

SDL_Keycode keyCode(const std::string& name) {
    if (name == "space") return SDLK_SPACE;
    if (name == "return") return SDLK_RETURN;
    if (name == "escape") return SDLK_ESCAPE;
    if (name == "right") return SDLK_RIGHT;
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') return SDLK_1 + (name[0] - '1');
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return SDLK_a + (name[0] - 'a');
    return SDLK_UNKNOWN;
}

bool inside(const View::PixelRect& r, engine::Vec2 p) {
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    return p.x >= x0 && p.x < x0 + static_cast<float>(r.w) && p.y >= y0 &&
           p.y < y0 + static_cast<float>(r.h);
}

} // namespace

engine::Vec2 Window::Impl::windowToPixel(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return {x, y};
    return {x * static_cast<float>(outW) / static_cast<float>(ww),
            y * static_cast<float>(outH) / static_cast<float>(wh)};
}

void Window::Impl::press(runtime::Runtime& engine, engine::Vec2 pixel) {
    if (watchControl) {
        watchControl(inside(speedButton(), pixel) ? "speed" : "tap");
        return;
    }
    ads::AdService& ads = engine.ads();
    if (ads.interstitialShowing()) {
        // The full-screen ad takes every press; only its close button does anything, and
        // not in the first moments, when the tap was meant for the game.
        const AdLayout l = adLayout(outW, outH, ads.bannerPosition() == ads::BannerPosition::Top);
        noteAd(engine);
        if (inside(l.closeButton, pixel) && !adJustAppeared()) {
            engine.closeAd(); // queued like a press, so a record can replay it
        }
        return;
    }
    const View v = computeView(engine, outW, outH);
    engine.pressAt(v.pixelToWorld(pixel), kMinTouchHalf / v.scale);
}

// A change of the window: closed, minimised, resized or shown again. True when it must
// be drawn again.
bool Window::Impl::windowEvent(runtime::Runtime& engine, Uint8 event) {
    switch (event) {
    case SDL_WINDOWEVENT_CLOSE:
        engine.quit();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
        minimized = false;
        break;
    default:
        break;
    }
    if (event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_RESIZED)
        updateOutputSize(engine);
    if (event == SDL_WINDOWEVENT_MOVED || event == SDL_WINDOWEVENT_ENTER ||
        event == SDL_WINDOWEVENT_LEAVE)
        return false;
    dirty = true;
    return true;
}

// A key pressed: to the watch controls while watching, to the advert while one shows (Escape
// or Enter closes it, after its first moments), else to the game. True when it was taken.
bool Window::Impl::keyDown(runtime::Runtime& engine, const SDL_KeyboardEvent& key) {
    if (key.repeat) return false;
    if (watchControl) {
        if (const char* k = watchKeyName(key.keysym.sym)) watchControl(k);
        return true;
    }
    const char* k = keyName(key.keysym.sym);
    if (!k) return false;
    if (engine.ads().interstitialShowing()) {
        noteAd(engine);
        const std::string_view name(k);
        if ((name == "escape" || name == "return") && !adJustAppeared()) engine.closeAd();
    } else {
        engine.pressKey(k);
    }
    return true;
}

bool Window::pollEvents(runtime::Runtime& engine, double maxWaitSeconds) {
    Impl& m = *impl_;
    m.noteAd(engine); // an advert that came up in the last frame is timed from now at the latest
    bool redraw = false;
    SDL_Event e;
    bool have;
    if (maxWaitSeconds > 0) {
        const int ms = static_cast<int>(std::ceil(std::min(maxWaitSeconds, 3600.0) * 1000));
        have = SDL_WaitEventTimeout(&e, ms) == 1;
    } else {
        have = SDL_PollEvent(&e) == 1;
    }
    for (; have; have = SDL_PollEvent(&e) == 1) {
        switch (e.type) {
        case SDL_QUIT:
            engine.quit();
            redraw = true;
            break;
        case SDL_WINDOWEVENT:
            redraw = m.windowEvent(engine, e.window.event) || redraw;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The textures may be gone with the device: draw everything afresh.
            m.clearCaches();
            m.dirty = true;
            redraw = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as fingers; SDL's mouse copies of them are dropped.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            m.press(engine, m.windowToPixel(static_cast<float>(e.button.x),
                                            static_cast<float>(e.button.y)));
            redraw = true;
            break;
        case SDL_FINGERDOWN:
            m.press(engine, {e.tfinger.x * static_cast<float>(m.outW),
                             e.tfinger.y * static_cast<float>(m.outH)});
            redraw = true;
            break;
        case SDL_KEYDOWN:
            redraw = m.keyDown(engine, e.key) || redraw;
            break;
        default:
            break;
        }
    }
    return redraw;
}

void Window::pushClick(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(impl_->window);
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(x));
    e.button.y = static_cast<Sint32>(std::lround(y));
    if (SDL_PushEvent(&e) < 0) impl_->logError("cannot queue a click");
}

void Window::pushTouch(float x, float y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x / static_cast<float>(std::max(ww, 1));
    e.tfinger.y = y / static_cast<float>(std::max(wh, 1));
    e.tfinger.pressure = 1;
    e.tfinger.windowID = SDL_GetWindowID(impl_->window);
    if (SDL_PushEvent(&e) < 0) impl_->logError("cannot queue a touch");
}

void Window::pushKey(const std::string& key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(impl_->window);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = keyCode(key);
    if (SDL_PushEvent(&e) < 0) impl_->logError("cannot queue a key");
}

void Window::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    if (SDL_PushEvent(&e) < 0) impl_->logError("cannot queue a quit");
}

} // namespace sdl
