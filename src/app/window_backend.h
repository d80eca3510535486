#pragma once
// Where the game binary finds the SDL window backend: linked in (tests, the browser build)
// or loaded as a module on the first window, so a headless run never loads SDL.
#include "platform/sdl/window.h"

#include <cstdio>
#include <memory>
#include <string>

namespace ludo {

// nullptr with `error` set to one line when the backend cannot be loaded.
const sdl::Backend* windowBackend(std::string* error);

// The backend and a window opened with it; without a window, the reason is printed (one
// line) and the run ends with exit code 2.
struct OpenedWindow {
    const sdl::Backend* backend = nullptr;
    std::unique_ptr<sdl::Window> window;
};
inline OpenedWindow openGameWindow(const sdl::WindowOptions& options, runtime::Runtime& e) {
    OpenedWindow w;
    std::string error;
    w.backend = windowBackend(&error);
    if (w.backend) w.window = w.backend->openWindow(options, e, &error);
    if (!w.window) std::fprintf(stderr, "ludo: %s\n", error.c_str());
    return w;
}

} // namespace ludo
