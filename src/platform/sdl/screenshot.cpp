// Frames read back: screenshots and pixel checks.
#include "internal.h"

#include "../engine/file_write.h"
#include "../runtime/runtime.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sdl {

engine::Color Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
}

Image Window::capture(runtime::Runtime& engine, std::optional<double> drawAt) {
    Impl& m = *impl_;
    m.renderFrame(engine, drawAt);
    Image img = shown();
    SDL_RenderPresent(m.renderer);
    return img;
}

Image Window::shown() {
    Impl& m = *impl_;
    Image img;
    img.width = m.outW;
    img.height = m.outH;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, img.pixels.data(),
                             img.width * 4) != 0) {
        m.logError("cannot read the frame back");
        img = {};
    }
    return img;
}

namespace {

// The PNG's bytes on their way to the file, given up as soon as `stop` says so.
struct StoppableWrite {
    std::FILE* file;
    const std::function<bool()>& stop;
    bool stopped = false;
};

size_t writeUnlessStopped(SDL_RWops* rw, const void* bytes, size_t size, size_t n) {
    auto& w = *static_cast<StoppableWrite*>(rw->hidden.unknown.data1);
    if (w.stop && w.stop()) {
        w.stopped = true;
        SDL_SetError("stopped");
        return 0;
    }
    return std::fwrite(bytes, size, n, w.file);
}

} // namespace

bool Window::savePng(runtime::Runtime& engine, const std::string& path,
                     std::optional<double> drawAt, const std::function<bool()>& stop) {
    Image img = capture(engine, drawAt);
    if (stop && stop()) return false;
    if (img.pixels.empty()) {
        engine.log().error("screenshot: cannot write " + path + ": no frame to save");
        return false;
    }
    // The window has no alpha worth keeping: save the frame opaque.
    for (uint32_t& p : img.pixels)
        p |= 0xff000000u;
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(
        img.pixels.data(), img.width, img.height, 32, img.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) {
        engine.log().error("screenshot: cannot write " + path + ": " + SDL_GetError());
        return false;
    }
    // Through our own file, so that a full disk is seen when the last bytes go out, and
    // beside the old one until it is whole.
    engine::OutputFile out(path);
    std::string why;
    SDL_RWops* rw = out.open(&why) ? SDL_AllocRW() : nullptr;
    if (out.file() && !rw) why = SDL_GetError();
    StoppableWrite sink{out.file(), stop};
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &sink;
        rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
        rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = writeUnlessStopped;
        rw->close = [](SDL_RWops* self) {
            SDL_FreeRW(self);
            return 0;
        };
        if (IMG_SavePNG_RW(surf, rw, 1) != 0) why = IMG_GetError();
    }
    SDL_FreeSurface(surf);
    if (sink.stopped) return false; // the old file stays, the temporary one goes
    if (why.empty()) out.finish(&why);
    if (!why.empty()) {
        engine.log().error("screenshot: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

std::optional<Image> loadImage(const std::string& path, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        if (error) *error = "cannot read " + path + ": " + IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        if (error) *error = "cannot convert " + path + ": " + SDL_GetError();
        return std::nullopt;
    }
    Image img;
    img.width = argb->w;
    img.height = argb->h;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    if (SDL_LockSurface(argb) == 0) {
        for (int y = 0; y < img.height; ++y)
            std::memcpy(img.pixels.data() + static_cast<size_t>(y) * img.width,
                        static_cast<const uint8_t*>(argb->pixels) +
                            static_cast<size_t>(y) * argb->pitch,
                        static_cast<size_t>(img.width) * 4);
        SDL_UnlockSurface(argb);
    }
    SDL_FreeSurface(argb);
    return img;
}

} // namespace sdl
