/*
 * Exports one table of the functions that open window and mixer, under a C name.
 */
#include "window.h"

namespace sdl {

const Backend& backend() {
    static const Backend entries{&Window::open, &SdlMixer::open};
    return entries;
}

} // namespace sdl

extern "C" __attribute__((visibility("default"))) const sdl::Backend* ludo_window_backend() {
    return &sdl::backend();
}
