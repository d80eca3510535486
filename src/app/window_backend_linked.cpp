/*
 * Hands out the linked-in backend; there is no failure path, so `error` stays untouched.
 */
#include "window_backend.h"

namespace ludo {

const sdl::Backend* windowBackend(std::string*) {
    return &sdl::backend();
}

} // namespace ludo
