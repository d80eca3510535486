#pragma once
// Where the game binary finds the SDL window backend: linked in (tests, the browser build)
// or loaded as a module on the first window, so a headless run never loads SDL.
#include "platform/sdl/window.h"

#include <string>

namespace ludo {

// nullptr with `error` set to one line when the backend cannot be loaded.
const sdl::Backend* windowBackend(std::string* error);

} // namespace ludo
