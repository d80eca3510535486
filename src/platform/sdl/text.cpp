// Text: SDL_ttf at the exact pixel size, one cached texture per (text, size, weight, colour),
// one open face per weight.
#include "fnv1a.h"
#include "internal.h"

#include "../engine/file_read.h"
#include "../engine/log.h"

#include <algorithm>
#include <cmath>

namespace sdl {

namespace {

uint64_t textKey(std::string_view text, int px, bool bold, engine::Color c) {
    Fnv1a fnv;
    fnv.bytes(text);
    uint64_t h = fnv.h;
    const uint64_t extra = (static_cast<uint64_t>(px) << 33) ^ (bold ? 1ULL << 32 : 0) ^
                           (static_cast<uint64_t>(c.r) << 24 | c.g << 16 | c.b << 8 | c.a);
    h ^= extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

} // namespace

Window::Impl::Font* Window::Impl::font(int px, bool bold) {
    if (!ttfReady || px <= 0) return nullptr;
    px = std::min(px, 1024);
    TTF_Font*& face = faces[bold ? 1 : 0];
    if (!face) {
        const std::string path = fontDir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
        std::string why;
        SDL_RWops* rw = openRegularFile(path, 64 * 1024 * 1024, &why);
        face = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
        if (!face) {
            if (!fontMissingLogged && log)
                log->error("window: cannot open the font " + path + " (" +
                           (why.empty() ? std::string(TTF_GetError()) : why) +
                           "); text is not drawn");
            fontMissingLogged = true;
            return nullptr;
        }
        TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
        faceSize[bold ? 1 : 0] = px;
    }
    int& size = faceSize[bold ? 1 : 0];
    if (size != px) {
        if (TTF_SetFontSize(face, px) != 0) {
            if (++errorLines <= 20 && log)
                log->error("window: cannot set the font size " + std::to_string(px) + ": " +
                           TTF_GetError());
            return nullptr;
        }
        size = px;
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
    f.font = face;
    f.used = frameNo;
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics(face, 'H', &minx, &maxx, &miny, &maxy, &adv) == 0) {
        f.capTop = TTF_FontAscent(face) - maxy;
        f.capHeight = maxy;
    } else {
        f.capTop = 0;
        f.capHeight = TTF_FontHeight(face);
    }
    fonts.push_back(f);
    return &fonts.back();
}

const Window::Impl::TextTex* Window::Impl::textTexture(std::string_view text, int px, bool bold,
                                                       engine::Color color) {
    const uint64_t key = textKey(text, px, bold, color);
    if (recording) drawingKeys.push_back({key, true});
    auto it = texts.find(key);
    if (it != texts.end()) {
        it->second.used = frameNo;
        return &it->second;
    }
    Font* f = font(px, bold);
    if (!f) return nullptr;
    const std::string s(text);
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f->font, s.c_str(), c);
    if (!surf) {
        if (++errorLines <= 20 && log)
            log->error("window: cannot render text \"" + s + "\": " + TTF_GetError());
        return nullptr;
    }
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, surf);
    TextTex t;
    t.w = surf->w;
    t.h = surf->h;
    SDL_FreeSurface(surf);
    if (!tex) {
        logError("cannot create a text texture");
        return nullptr;
    }
    check(SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND),
          "cannot set a text texture's blend mode");
    t.tex = tex;
    t.capTop = f->capTop;
    t.capHeight = f->capHeight;
    t.used = frameNo;
    return &texts.emplace(key, t).first->second;
}

int Window::Impl::fitSize(std::string_view text, int px, bool bold, float maxWidth) {
    const std::string s(text);
    for (int tries = 0; px >= 4 && tries < 6; ++tries) {
        Font* f = font(px, bold);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f->font, s.c_str(), &w, &h) != 0 ||
            static_cast<float>(w) <= maxWidth)
            return px;
        px = std::min(px - 1,
                      static_cast<int>(static_cast<float>(px) * maxWidth / static_cast<float>(w)));
    }
    return px;
}

bool Window::Impl::text(std::string_view s, int px, bool bold, engine::Color color, float x,
                        float y, Align align, engine::Color halo) {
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
