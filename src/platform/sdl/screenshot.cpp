// Frames read back: screenshots and pixel checks.
#include "internal.h"

#include "../engine/file_write.h"
#include "../runtime/runtime.h"

// PNG files through stb: the encoder and the decoder compiled in, no image library loaded.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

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

// Where stb's encoded bytes go, and why they could not.
struct PngSink {
    std::FILE* file;
    int error = 0;
};

void writePngBytes(void* sink, void* bytes, int size) {
    auto& s = *static_cast<PngSink*>(sink);
    const auto n = static_cast<size_t>(size);
    if (s.error == 0 && std::fwrite(bytes, 1, n, s.file) != n) s.error = errno ? errno : EIO;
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
    // The window has no alpha worth keeping: the frame is saved opaque, as RGB.
    const int w = img.width, h = img.height;
    std::vector<uint8_t> rgb(img.pixels.size() * 3);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const uint32_t p = img.pixels[i];
        rgb[3 * i] = static_cast<uint8_t>(p >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(p);
    }
    img = {};
    // Through our own file, beside the old one until it is whole, so that a full disk is
    // seen when the file is finished.
    engine::OutputFile out(path);
    std::string why;
    if (out.open(&why)) {
        PngSink sink{out.file()};
        if (stbi_write_png_to_func(writePngBytes, &sink, w, h, 3, rgb.data(), w * 3) == 0)
            why = "cannot encode the frame";
        else if (sink.error != 0)
            why = std::strerror(sink.error);
    }
    if (stop && stop()) return false; // the old file stays, the temporary one goes
    if (why.empty()) out.finish(&why);
    if (!why.empty()) {
        engine.log().error("screenshot: cannot write " + path + ": " + why);
        return false;
    }
    return true;
}

std::optional<Image> loadImage(const std::string& path, std::string* error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!rgba) {
        if (error) *error = "cannot read " + path + ": " + stbi_failure_reason();
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const unsigned char* p = rgba + 4 * i;
        img.pixels[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                        static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return img;
}

} // namespace sdl
