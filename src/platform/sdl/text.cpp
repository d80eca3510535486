// Text: FreeType at the exact pixel size, one cached texture per (text, size, weight, colour),
// one open face per weight. A line is laid out on the fonts' unhinted advances, without
// kerning (as the game has always drawn it), each glyph hinted lightly and placed on the whole
// pixel left of its pen position.
#include "fnv1a.h"
#include "internal.h"

#include "../engine/file_read.h"
#include "../engine/log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdl {

namespace {

// layout measures with these flags and textTexture renders with them; different flags could give
// bitmaps that do not fit the measured box.
constexpr FT_Int32 kLoad = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

uint64_t textKey(std::string_view text, int px, bool bold, engine::Color c) {
    Fnv1a fnv;
    fnv.bytes(text);
    uint64_t h = fnv.h;
    // The fields take separate bits: the colour 0 to 31, the weight 32, the size from 33 up. Size
    // 15, bold, in opaque white gives 0x1fffffffff.
    const uint64_t extra = (static_cast<uint64_t>(px) << 33) ^ (bold ? 1ULL << 32 : 0) ^
                           (static_cast<uint64_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a);
    h ^= extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Whole pixels of a 26.6 length.
int floorPx(FT_Pos v) {
    // Masking rounds towards minus infinity, where plain division would round towards zero: -1
    // gives -1, not 0.
    return static_cast<int>((v & -64) / 64);
}
int ceilPx(FT_Pos v) {
    return static_cast<int>(((v + 63) & -64) / 64);
}

// The next character of UTF-8 text at `i`, moving `i` past it; a byte that starts no valid
// sequence reads as U+FFFD.
char32_t nextCodepoint(std::string_view s, size_t& i) {
    // `i` must be below the size. It moves by one byte even when the sequence proves broken, so
    // decoding always advances and resumes right after the bad lead byte.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    const size_t extra = (lead & 0xe0) == 0xc0   ? 1
                         : (lead & 0xf0) == 0xe0 ? 2
                         : (lead & 0xf8) == 0xf0 ? 3
                                                 : 0;
    if (extra == 0 || i + extra > s.size()) return 0xfffd;
    // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 more bytes. E2 82 AC starts as
    // 2, then grows to 0x82 and to 0x20ac.
    char32_t c = lead & (0x3fu >> extra);
    for (size_t k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (next & 0x3fu);
    }
    i += extra;
    return c;
}

std::string ftError(FT_Error e) {
    return "FreeType error " + std::to_string(e);
}

} // namespace

// Maps the font file into memory. After a failure `f` holds neither file nor face, so the next
// call to font tries again, but the log gets a single line for both weights together.
bool Window::Impl::openFace(Face& f, bool bold) {
    const std::string path = fontDir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    std::string why;
    const int fd = engine::openRegular(path, 64 * 1024 * 1024, &why);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_size <= 0) {
            why = "an empty file";
        } else {
            void* file =
                mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (file == MAP_FAILED) {
                why = std::strerror(errno);
            } else {
                f.file = file;
                f.fileBytes = static_cast<size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    if (f.file) {
        // FreeType reads from this memory for as long as the face lives, so the mapping stays in
        // `f` after the descriptor is closed.
        const FT_Error e = FT_New_Memory_Face(freetype, static_cast<const FT_Byte*>(f.file),
                                              static_cast<FT_Long>(f.fileBytes), 0, &f.face);
        if (e != 0) {
            why = "not a font: " + ftError(e);
            f.face = nullptr;
            munmap(f.file, f.fileBytes);
            f.file = nullptr;
        }
    }
    if (f.face) return true;
    if (!fontMissingLogged && log)
        log->error("window: cannot open the font " + path + " (" + why + "); text is not drawn");
    fontMissingLogged = true;
    return false;
}

void Window::Impl::closeFaces() {
    for (Face& f : faces) {
        // The face goes before the mapping it reads from. The cached fonts go too, because each
        // holds a copy of a face pointer.
        if (f.face) FT_Done_Face(f.face);
        if (f.file) munmap(f.file, f.fileBytes);
        f = {};
    }
    fonts.clear();
}

// All sizes of a weight share one face, so it is switched to the wanted size even when the metrics
// are cached. The result is good only until the next call, which may resize that face or erase the
// entry. Null means no usable font, a size of 0 or less, or a size FreeType refused.
Window::Impl::Font* Window::Impl::font(int px, bool bold) {
    if (!freetype || px <= 0) return nullptr;
    px = std::min(px, 1024);
    Face& face = faces[bold ? 1 : 0];
    if (!face.face && !openFace(face, bold)) return nullptr;
    if (face.size != px) {
        // The size is in 64ths of a point, and a resolution of 0 means 72 dpi, where a point is a
        // pixel: 15 pixels are passed as 960.
        if (const FT_Error e = FT_Set_Char_Size(face.face, 0, px * 64, 0, 0); e != 0) {
            if (++errorLines <= 20 && log)
                log->error("window: cannot set the font size " + std::to_string(px) + ": " +
                           ftError(e));
            return nullptr;
        }
        face.size = px;
    }
    for (Font& f : fonts)
        if (f.key == FontKey{px, bold}) {
            f.used = frameNo;
            return &f;
        }
    // The metrics of sizes not drawn lately go first; a resize storm asks for many sizes.
    if (fonts.size() >= 24)
        fonts.erase(std::min_element(fonts.begin(), fonts.end(),
                                     [](const Font& a, const Font& b) { return a.used < b.used; }));
    Font f;
    f.key = {px, bold};
    f.face = face.face;
    f.used = frameNo;
    const FT_Face ft = face.face;
    const FT_Fixed scale = ft->size->metrics.y_scale;
    f.ascent = ceilPx(FT_MulFix(ft->ascender, scale));
    f.height = ceilPx(FT_MulFix(ft->ascender - ft->descender, scale));
    // Where a capital's top is: the top row of an 'H'.
    if (FT_Load_Glyph(ft, FT_Get_Char_Index(ft, 'H'), kLoad) == 0) {
        // bitmap_top counts rows up from the baseline: an ascent of 14 and a capital 11 high give
        // capTop 3.
        f.capTop = f.ascent - ft->glyph->bitmap_top;
        f.capHeight = ft->glyph->bitmap_top;
    } else {
        f.capTop = 0;
        f.capHeight = f.height;
    }
    fonts.push_back(f);
    return &fonts.back();
}

// Measures without rendering and leaves the result in laidOut, which the next call overwrites. The
// face must still be at the size of `f`, so no other size may be asked of font in between.
bool Window::Impl::layout(std::string_view text, const Font& f) {
    const FT_Face face = f.face;
    laidOut.glyphs.clear();
    FT_Pos pen = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = f.height;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = nextCodepoint(text, i);
        if (c == 0xfeff || c == 0xfffe) continue; // byte-order marks
        const FT_UInt index = FT_Get_Char_Index(face, c);
        FT_Fixed advance = 0;
        if (FT_Load_Glyph(face, index, kLoad) != 0 ||
            FT_Get_Advance(face, index, kLoad, &advance) != 0)
            return false;
        // The glyph's pixels as it will be rendered.
        const FT_GlyphSlot g = face->glyph;
        const int left = floorPx(pen) + g->bitmap_left, top = f.ascent - g->bitmap_top;
        minX = std::min(minX, left);
        maxX = std::max(maxX, left + static_cast<int>(g->bitmap.width));
        minY = std::min(minY, top);
        maxY = std::max(maxY, top + static_cast<int>(g->bitmap.rows));
        laidOut.glyphs.push_back({index, pen});
        // Rounds to the nearest: 9.5 pixels are 622592 in 16.16 and 608 in 26.6.
        pen += (advance + 512) >> 10; // 16.16 to 26.6
    }
    maxX = std::max(maxX, floorPx(pen)); // a line of spaces has a width too
    laidOut.w = maxX - minX;
    laidOut.h = maxY - minY;
    // Offsets that bring the box's corner to 0, 0: a leftmost pixel at -1 gives x0 1.
    laidOut.x0 = -minX;
    laidOut.y0 = -minY;
    return true;
}

const Window::Impl::TextTex* Window::Impl::textTexture(std::string_view text, int px, bool bold,
                                                       engine::Color color) {
    const uint64_t key = textKey(text, px, bold, color);
    if (recording) drawingKeys.push_back({key, true});
    auto it = texts.find(key);
    if (it != texts.end()) {
        it->second.used = frameNo;
        // A measuring pass marks the texture as used this frame, but not as drawn.
        if (!measuring) it->second.drawn = ++drawTick;
        return &it->second;
    }
    Font* f = font(px, bold);
    if (!f) return nullptr;
    if (!layout(text, *f) || laidOut.w <= 0 || laidOut.h <= 0 || laidOut.w > 8192 ||
        laidOut.h > 8192) {
        if (++errorLines <= 20 && log)
            log->error("window: cannot render text \"" + std::string(text) + "\"");
        return nullptr;
    }
    // The colour everywhere, the glyphs' coverage as its alpha; where glyphs overlap their
    // coverage is or-ed.
    const uint32_t alpha = color.a ? color.a : 255;
    scratch.assign(static_cast<size_t>(laidOut.w) * static_cast<size_t>(laidOut.h),
                   static_cast<uint32_t>(color.r) << 16 | static_cast<uint32_t>(color.g) << 8 |
                       color.b);
    const FT_Face face = f->face;
    for (const Line::Glyph& glyph : laidOut.glyphs) {
        // The face has one glyph slot, which layout left on the last character, so each glyph is
        // loaded again. One that fails is left out and the rest of the line is still drawn.
        if (FT_Load_Glyph(face, glyph.index, kLoad) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& b = face->glyph->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        const int x0 = laidOut.x0 + floorPx(glyph.x) + face->glyph->bitmap_left;
        const int y0 = laidOut.y0 + f->ascent - face->glyph->bitmap_top;
        for (int r = 0; r < static_cast<int>(b.rows); ++r) {
            const int y = y0 + r;
            if (y < 0 || y >= laidOut.h) continue;
            const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
            uint32_t* dst =
                scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(laidOut.w);
            for (int c = 0; c < static_cast<int>(b.width); ++c) {
                const int x = x0 + c;
                if (x < 0 || x >= laidOut.w) continue;
                uint32_t a = src[c];
                if (alpha != 255) {
                    a *= alpha;
                    // Rounded without a division: coverage 255 at alpha 128 is 32640 and gives
                    // 128.
                    a = (a + 1 + (a >> 8)) >> 8; // a / 255
                }
                dst[x] |= a << 24;
            }
        }
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, laidOut.w, laidOut.h);
    if (!tex) {
        logError("cannot create a text texture");
        return nullptr;
    }
    check(SDL_UpdateTexture(tex, nullptr, scratch.data(), laidOut.w * 4),
          "cannot fill a text texture");
    trimScratch();
    check(SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND),
          "cannot set a text texture's blend mode");
    TextTex t;
    t.tex = tex;
    t.w = laidOut.w;
    t.h = laidOut.h;
    t.capTop = f->capTop;
    t.capHeight = f->capHeight;
    t.used = frameNo;
    t.drawn = ++drawTick;
    textPixels += static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
    // The entry is inserted and its pixels counted before boundTextures runs. The pointer is
    // returned after it, so that call has to leave this key in place.
    TextTex* made = &texts.emplace(key, t).first->second;
    boundTextures(key, true);
    return made;
}

// Shrinks the size in proportion to the overshoot and measures again, as rounding keeps widths
// from scaling exactly. Text 200 wide at size 20 with room for 150 goes to 15. Taking off at least
// 1 ensures progress. After six tries, or below 4, the size is returned unmeasured and may still
// be too wide.
int Window::Impl::fitSize(std::string_view text, int px, bool bold, float maxWidth) {
    for (int tries = 0; px >= 4 && tries < 6; ++tries) {
        Font* f = font(px, bold);
        if (!f || !layout(text, *f) || static_cast<float>(laidOut.w) <= maxWidth) return px;
        px = std::min(px - 1, static_cast<int>(static_cast<float>(px) * maxWidth /
                                               static_cast<float>(laidOut.w)));
    }
    return px;
}

bool Window::Impl::text(std::string_view s, int px, bool bold, engine::Color color, float x,
                        float y, Align align, engine::Color halo) {
    // The radius is at least 1, since a step of 0 would never end the loops; size 28 gives 2. The
    // eight copies differ only in position, so they share one cached texture.
    if (halo.a > 0) {
        // The halo: the text in its colour a pixel or two around, then the text on top.
        const int r = std::max(1, px / 14);
        for (int dy = -r; dy <= r; dy += r)
            for (int dx = -r; dx <= r; dx += r)
                if (dx != 0 || dy != 0)
                    text(s, px, bold, halo, x + static_cast<float>(dx), y + static_cast<float>(dy),
                         align);
    }
    const TextTex* t = textTexture(s, px, bold, color);
    if (!t) return false;
    float left = x;
    const float w = static_cast<float>(t->w);
    if (align == Align::Center)
        left = x - w * 0.5f;
    else if (align == Align::Right)
        left = x - w;
    // Capitals centred on y: what reads as the middle of a line.
    const float top = y - static_cast<float>(t->capTop) - static_cast<float>(t->capHeight) * 0.5f;
    // With y 100, capTop 3 and capHeight 11 the top is 91.5 and rounds to 92. If no glyph rises
    // above the ascent, capitals then cover rows 95 to 105.
    const SDL_Rect dst{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                       t->w, t->h};
    if (measuring) {
        cover(dst);
        return true;
    }
    if (SDL_RenderCopy(renderer, t->tex, nullptr, &dst) != 0) {
        logError("cannot draw text");
        return false;
    }
    return true;
}

} // namespace sdl
