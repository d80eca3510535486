// The scene: shapes rasterised at their pixel size into cached textures, drawn in order.
#include "fnv1a.h"
#include "internal.h"

#include "../ads/ads.h"
#include "../engine/scene.h"
#include "../engine/sprite.h"
#include "../runtime/runtime.h"
#include "../ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sdl {

using raster::Kind;
using raster::Look;

namespace {

// Quarter-pixel positions: a moving piece stays smooth without a texture per frame.
float quarter(float v) {
    return std::round(v * 4) / 4;
}

engine::Color faded(engine::Color c, float fade) {
    if (fade >= 1) return c;
    c.a = static_cast<uint8_t>(std::lround(static_cast<float>(c.a) * std::max(fade, 0.f)));
    return c;
}

inline engine::Color unpack(uint32_t p) {
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
            static_cast<uint8_t>(p >> 24)};
}

// Textures above this many pixels on a side are cut into nine slices.
constexpr int kSliceAbove = 128;

// Steps of a hop's scale: a hopping piece then reuses a few textures instead of rasterising
// a new one each frame.
constexpr float kScaleSteps = 50;
float stepped(float scale) {
    return std::round(scale * kScaleSteps) / kScaleSteps;
}

} // namespace

namespace {

// A triangle of one opaque colour is made white and tinted as it is drawn: triangles that
// differ only in colour (the advert's hills) share one texture.
bool tinted(const Look& look) {
    return look.kind == Kind::Triangle && !look.hasColor2 && look.line == 0 && look.color.a == 255;
}

} // namespace

void Window::Impl::trimScratch() {
    // The largest shape's pixels are not kept for the next one.
    constexpr size_t kKeptPixels = 16 * 1024;
    if (scratch.capacity() > kKeptPixels) std::vector<uint32_t>().swap(scratch);
}

const Window::Impl::Tex* Window::Impl::shapeTexture(const Look& shown) {
    if (shown.texWidth <= 0 || shown.texHeight <= 0) return nullptr;
    if (shown.texWidth > 4096 || shown.texHeight > 4096) return nullptr;
    Look look = shown;
    if (tinted(look)) look.color = {255, 255, 255, 255};
    const uint64_t key = raster::hash(look);
    if (recording) drawingKeys.push_back({key, false});
    auto it = shapes.find(key);
    if (it != shapes.end()) {
        it->second.used = frameNo;
        if (!measuring) it->second.drawn = ++drawTick;
        return &it->second;
    }
    if (measuring) {
        // Only the size is needed: the texture is made if the shape is drawn.
        sized = {};
        sized.w = look.texWidth;
        sized.h = look.texHeight;
        return &sized;
    }
    raster::rasterize(look, scratch);
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, look.texWidth, look.texHeight);
    if (!tex) {
        logError("cannot create a texture");
        return nullptr;
    }
    if (SDL_UpdateTexture(tex, nullptr, scratch.data(), look.texWidth * 4) != 0)
        logError("cannot fill a texture");
    const uint32_t centre =
        scratch[static_cast<size_t>(look.texHeight / 2) * look.texWidth + look.texWidth / 2];
    trimScratch();
    if (SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND) != 0)
        logError("cannot set a texture's blend mode");
    // A die is turned when it tumbles: smooth edges there. Unturned copies are 1:1 either way.
    check(SDL_SetTextureScaleMode(tex, look.kind == Kind::Die ? SDL_ScaleModeLinear
                                                              : SDL_ScaleModeNearest),
          "cannot set a texture's scaling");
    Tex t;
    t.tex = tex;
    t.w = look.texWidth;
    t.h = look.texHeight;
    t.centre = centre;
    t.used = frameNo;
    t.drawn = ++drawTick;
    shapePixels += static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
    Tex* made = &shapes.emplace(key, t).first->second;
    boundTextures(key, false);
    return made;
}

void Window::Impl::blit(const Look& look, int x, int y) {
    const Tex* t = shapeTexture(look);
    if (!t) return;
    const SDL_Rect dst{x, y, t->w, t->h};
    if (measuring)
        cover(dst);
    else if ((tinted(look) &&
              SDL_SetTextureColorMod(t->tex, look.color.r, look.color.g, look.color.b) != 0) ||
             SDL_RenderCopy(renderer, t->tex, nullptr, &dst) != 0)
        logError("cannot draw a shape");
}

void Window::Impl::fillRect(int x, int y, int w, int h, engine::Color c) {
    if (w <= 0 || h <= 0 || c.a == 0) return;
    if (measuring) return cover({x, y, w, h});
    check(
        SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND),
        "cannot set the blend mode");
    check(SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a), "cannot set the colour");
    const SDL_Rect r{x, y, w, h};
    if (SDL_RenderFillRect(renderer, &r) != 0) logError("cannot fill a rectangle");
    check(SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND), "cannot set the blend mode");
}

void Window::Impl::roundRect(Look look, int x0, int y0, int x1, int y1) {
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    look.radius = std::min(look.radius, 0.5f * static_cast<float>(std::min(w, h)));
    look.halfW = 0.5f * static_cast<float>(w);
    look.halfH = 0.5f * static_cast<float>(h);
    raster::prepare(look);
    const int m = raster::margin(look);
    const int ow = w + 2 * m, oh = h + 2 * m;
    const int k = m + static_cast<int>(std::ceil(look.radius + look.line)) +
                  static_cast<int>(std::ceil(look.shadowDy)) + 3;
    if ((ow <= kSliceAbove && oh <= kSliceAbove) || ow < 2 * k + 1 || oh < 2 * k + 1) {
        look.texWidth = ow;
        look.texHeight = oh;
        look.centerX = 0.5f * static_cast<float>(ow);
        look.centerY = 0.5f * static_cast<float>(oh);
        blit(look, x0 - m, y0 - m);
        return;
    }
    // Nine slices: a small square version with a straight stretch of kStraight pixels in the
    // middle of each side, exactly what the long sides of the real shape look like. The sides
    // are tiled from it unscaled (scaled blending is slow in software), the middle filled.
    // Every pixel of the stretch is the same along it, so a short one draws the same shape:
    // the first frame rasterises a third of the pixels it would for 48.
    constexpr int kStraight = 16;
    look.texWidth = look.texHeight = 2 * k + kStraight;
    look.halfW = look.halfH = static_cast<float>(k - m) + 0.5f * kStraight;
    look.centerX = look.centerY = static_cast<float>(k) + 0.5f * kStraight;
    const Tex* t = shapeTexture(look);
    if (!t) return;
    const int ox = x0 - m, oy = y0 - m;
    const int midW = ow - 2 * k, midH = oh - 2 * k;
    const int far = k + kStraight; // where the far corner starts in the texture
    auto copy = [&](SDL_Rect src, SDL_Rect dst) {
        if (dst.w <= 0 || dst.h <= 0) return;
        if (measuring)
            cover(dst);
        else if (SDL_RenderCopy(renderer, t->tex, &src, &dst) != 0)
            logError("cannot draw a shape");
    };
    copy({0, 0, k, k}, {ox, oy, k, k});
    copy({far, 0, k, k}, {ox + ow - k, oy, k, k});
    copy({0, far, k, k}, {ox, oy + oh - k, k, k});
    copy({far, far, k, k}, {ox + ow - k, oy + oh - k, k, k});
    for (int x = 0; x < midW; x += kStraight) {
        const int run = std::min(kStraight, midW - x);
        copy({k, 0, run, k}, {ox + k + x, oy, run, k});
        copy({k, far, run, k}, {ox + k + x, oy + oh - k, run, k});
    }
    for (int y = 0; y < midH; y += kStraight) {
        const int run = std::min(kStraight, midH - y);
        copy({0, k, k, run}, {ox, oy + k + y, k, run});
        copy({far, k, k, run}, {ox + ow - k, oy + k + y, k, run});
    }
    fillRect(ox + k, oy + k, midW, midH, unpack(t->centre));
}

void Window::Impl::centred(Look look, float cx, float cy) {
    raster::prepare(look);
    const int m = raster::margin(look);
    cx = quarter(cx);
    cy = quarter(cy);
    const int x0 = static_cast<int>(std::floor(cx - look.halfW)) - m;
    const int y0 = static_cast<int>(std::floor(cy - look.halfH)) - m;
    const int x1 = static_cast<int>(std::ceil(cx + look.halfW)) + m;
    const int y1 = static_cast<int>(std::ceil(cy + look.halfH)) + m;
    look.texWidth = x1 - x0;
    look.texHeight = y1 - y0;
    look.centerX = cx - static_cast<float>(x0);
    look.centerY = cy - static_cast<float>(y0);
    blit(look, x0, y0);
}

void Window::Impl::tumblingDie(Look look, float cx, float cy, float angle, float scale) {
    // One upright texture per face and size step (15 % apart, the next step up from the size
    // shown), shrunk and turned as it is copied: the die's look is the same turned, only the
    // resampling differs. The die's own size changes while it rolls, so steps, not sizes.
    constexpr float kStep = 1.15f;
    const float shown = std::min(look.halfW, look.halfH) * scale;
    if (shown <= 0) return;
    const float stepHalf = std::pow(kStep, std::ceil(std::log(shown) / std::log(kStep)));
    const float grow = stepHalf / std::min(look.halfW, look.halfH);
    look.angle = 0;
    look.halfW = std::round(look.halfW * grow * 4) / 4;
    look.halfH = std::round(look.halfH * grow * 4) / 4;
    if (look.halfW <= 0 || look.halfH <= 0) return;
    raster::prepare(look);
    const int m = raster::margin(look);
    const int w = 2 * (static_cast<int>(std::ceil(look.halfW)) + m);
    const int h = 2 * (static_cast<int>(std::ceil(look.halfH)) + m);
    look.texWidth = w;
    look.texHeight = h;
    look.centerX = 0.5f * static_cast<float>(w);
    look.centerY = 0.5f * static_cast<float>(h);
    const Tex* t = shapeTexture(look);
    if (!t) return;
    const float f = scale / grow;
    const int dw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * f)));
    const int dh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * f)));
    const SDL_Rect dst{static_cast<int>(std::lround(cx)) - dw / 2,
                       static_cast<int>(std::lround(cy)) - dh / 2, dw, dh};
    if (measuring) {
        // The turned rectangle's bounding box, two pixels over for the resampling's rounding.
        const float ca = std::fabs(std::cos(angle)), sa = std::fabs(std::sin(angle));
        const float fw = static_cast<float>(dw), fh = static_cast<float>(dh);
        const int bw = static_cast<int>(std::ceil(fw * ca + fh * sa)) + 4;
        const int bh = static_cast<int>(std::ceil(fw * sa + fh * ca)) + 4;
        cover({dst.x + dw / 2 - bw / 2, dst.y + dh / 2 - bh / 2, bw, bh});
        return;
    }
    // SDL turns clockwise in degrees; the die's angle is anticlockwise in radians.
    const double degrees = -static_cast<double>(angle) * 180 / 3.14159265358979323846;
    const int r = angle == 0 ? SDL_RenderCopy(renderer, t->tex, nullptr, &dst)
                             : SDL_RenderCopyEx(renderer, t->tex, nullptr, &dst, degrees, nullptr,
                                                SDL_FLIP_NONE);
    if (r != 0) logError("cannot draw a die");
}

namespace {
// A triangle's corners in pixels about its object; the texture spans them, symmetric.
void triangleLook(const engine::Sprite& s, float k, Look& look) {
    look.kind = Kind::Triangle;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 3; ++i) {
        const float px = quarter(s.points[i].x * k), py = quarter(-s.points[i].y * k);
        look.points[2 * i] = px;
        look.points[2 * i + 1] = py;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    look.halfW = std::max(-minX, maxX);
    look.halfH = std::max(-minY, maxY);
    look.line = s.hasColor2 ? std::max(1.f, std::round(1.5f * k)) : 0;
}

// Moves a triangle's corners so that their box is centred on the texture's centre, which
// then spans the triangle and not a square about its object (each of the house's triangles
// fills a quarter of that); how far the centre moved, on quarter pixels like the corners.
engine::Vec2 centreTriangle(Look& look) {
    float minX = look.points[0], maxX = minX, minY = look.points[1], maxY = minY;
    for (int i = 1; i < 3; ++i) {
        minX = std::min(minX, look.points[2 * i]);
        maxX = std::max(maxX, look.points[2 * i]);
        minY = std::min(minY, look.points[2 * i + 1]);
        maxY = std::max(maxY, look.points[2 * i + 1]);
    }
    const engine::Vec2 shift{quarter(0.5f * (minX + maxX)), quarter(0.5f * (minY + maxY))};
    for (int i = 0; i < 3; ++i) {
        look.points[2 * i] -= shift.x;
        look.points[2 * i + 1] -= shift.y;
    }
    look.halfW = std::max(shift.x - minX, maxX - shift.x);
    look.halfH = std::max(shift.y - minY, maxY - shift.y);
    return shift;
}
} // namespace

// The shapes drawn as (rounded) rectangles on whole pixels: squares, panels and glows.
void Window::Impl::drawRectShape(const engine::Sprite& s, Look& look, float k, int x0, int y0,
                                 int x1, int y1) {
    switch (s.shape) {
    case engine::Shape::Rect:
        if (s.radius <= 0 && !s.hasColor2) {
            fillRect(x0, y0, x1 - x0, y1 - y0, look.color);
            return;
        }
        look.kind = Kind::RoundRect;
        look.radius = std::round(s.radius * k * 4) / 4;
        // Outlines: thin and whole pixels, a little heavier on big shapes.
        look.line =
            s.hasColor2
                ? std::max(1.f, std::round(
                                    std::clamp(0.03f * std::min(s.size.x, s.size.y), 1.f, 3.f) * k))
                : 0;
        if (look.radius <= 0) {
            // Square corners on whole pixels need no smoothing: plain fills, the cheapest
            // thing to draw (the board has dozens of these squares).
            const int w = x1 - x0, h = y1 - y0;
            const int ow = std::min(static_cast<int>(look.line), std::min(w, h) / 2);
            fillRect(x0, y0, w, ow, look.color2);
            fillRect(x0, y1 - ow, w, ow, look.color2);
            fillRect(x0, y0 + ow, ow, h - 2 * ow, look.color2);
            fillRect(x1 - ow, y0 + ow, ow, h - 2 * ow, look.color2);
            fillRect(x0 + ow, y0 + ow, w - 2 * ow, h - 2 * ow, look.color);
            return;
        }
        look.shadow = s.hasColor2;
        roundRect(look, x0, y0, x1, y1);
        return;
    case engine::Shape::Panel:
        look.kind = Kind::Panel;
        look.radius = std::round(s.radius * k * 4) / 4;
        look.line = s.hasColor2 ? std::max(1.f, std::round(2 * k)) : 0;
        look.shadow = true;
        roundRect(look, x0, y0, x1, y1);
        return;
    case engine::Shape::Glow: {
        look.kind = Kind::Glow;
        look.line = std::max(1.f, std::round(s.width * k * 4) / 4);
        const float r =
            s.radius > 0 ? s.radius : std::max(s.width, 0.1f * std::min(s.size.x, s.size.y));
        look.radius = std::round(r * k * 4) / 4;
        roundRect(look, x0, y0, x1, y1);
        return;
    }
    default:
        return;
    }
}

// The numeral on a token, sized to fit its symbol, with a halo where it sits on one.
void Window::Impl::drawTokenLabel(const engine::Sprite& s, const Look& look, engine::Vec2 c) {
    const float half = std::min(look.halfW, look.halfH);
    const raster::LabelBox box = raster::tokenLabel(look.symbol, half);
    const engine::Color ink = s.hasColor2 ? s.color2 : engine::Color{255, 255, 255, 255};
    const bool plain = look.symbol == raster::Symbol::None;
    const engine::Color col =
        faded(plain ? engine::Color{255, 255, 255, 255} : raster::tokenLabelColor(s.color, ink),
              s.hint.fade);
    const engine::Color halo = plain ? engine::Color{0, 0, 0, 0}
                                     : faded(raster::tokenLabelHalo(s.color, ink), s.hint.fade);
    const int px =
        fitSize(s.label, static_cast<int>(std::lround(box.pixelSize)), true, box.maxWidth);
    if (px >= 4)
        text(s.label, px, true, col, quarter(c.x) + box.dx, quarter(c.y) + box.dy, Align::Center,
             halo);
}

void Window::Impl::drawSprite(const engine::Sprite& s, const View& view) {
    if (s.hint.fade <= 0 || s.hint.scale <= 0) return;
    const engine::Color color = faded(themed(s.color), s.hint.fade);
    const engine::Color color2 = faded(themedOutline(s.color, s.color2), s.hint.fade);
    if (color.a == 0 && !(s.hasColor2 && color2.a > 0)) return;
    const engine::Vec3 pos = s.owner().position();
    engine::Vec2 c = view.worldToPixel({pos.x + s.hint.offset.x, pos.y + s.hint.offset.y});
    // A hopping piece grows in steps; a tumbling die is resized as it is copied (its size
    // here is its own). Both sit on whole pixels while they do.
    const bool tumbling = s.shape == engine::Shape::Die && (s.hint.angle != 0 || s.hint.scale != 1);
    if (tumbling || s.hint.scale > 1) {
        c.x = std::round(c.x);
        c.y = std::round(c.y);
    }
    const float scale = tumbling ? 1 : s.hint.scale > 1 ? stepped(s.hint.scale) : s.hint.scale;
    const float k = view.scale * scale;
    const float hw = 0.5f * std::fabs(s.size.x) * k, hh = 0.5f * std::fabs(s.size.y) * k;
    Look look;
    look.color = color;
    look.color2 = color2;
    look.hasColor2 = s.hasColor2;
    look.halfW = hw;
    look.halfH = hh;
    // Rect-like shapes sit on whole pixels: neighbouring squares share their edges exactly.
    const int x0 = static_cast<int>(std::lround(c.x - hw)),
              x1 = static_cast<int>(std::lround(c.x + hw));
    const int y0 = static_cast<int>(std::lround(c.y - hh)),
              y1 = static_cast<int>(std::lround(c.y + hh));
    switch (s.shape) {
    case engine::Shape::Rect:
    case engine::Shape::Panel:
    case engine::Shape::Glow:
        return drawRectShape(s, look, k, x0, y0, x1, y1);
    case engine::Shape::Circle:
        look.kind = Kind::Circle;
        break;
    case engine::Shape::Ring:
        look.kind = Kind::Ring;
        look.line = std::max(1.f, std::round(s.width * k * 4) / 4);
        break;
    case engine::Shape::Star:
        look.kind = Kind::Star;
        break;
    case engine::Shape::Triangle: {
        triangleLook(s, k, look);
        const engine::Vec2 shift = centreTriangle(look);
        c.x += shift.x;
        c.y += shift.y;
        break;
    }
    case engine::Shape::Token:
        look.kind = Kind::Token;
        break;
    case engine::Shape::Speaker:
        look.kind = Kind::Speaker;
        look.pips = s.symbol == "muted" ? 0 : 1;
        break;
    case engine::Shape::Die:
        look.kind = Kind::Die;
        look.pips = s.pips;
        look.angle = s.hint.angle;
        if (tumbling) return tumblingDie(look, c.x, c.y, s.hint.angle, s.hint.scale);
        break;
    }
    if (look.kind == Kind::Token) look.symbol = raster::parseSymbol(s.symbol.c_str());
    look.halfW = std::round(look.halfW * 4) / 4;
    look.halfH = std::round(look.halfH * 4) / 4;
    if (look.halfW <= 0 || look.halfH <= 0) return;
    centred(look, c.x, c.y);
    if (look.kind == Kind::Token && !s.label.empty()) drawTokenLabel(s, look, c);
}

namespace {

// Everything about an item that decides its pixels.
uint64_t signature(const engine::Component* c, uint16_t kind) {
    Fnv1a h;
    h.add(c);
    const engine::Vec3 p = c->owner().position();
    h.add(p.x);
    h.add(p.y);
    if (kind == 0) {
        const auto& s = *static_cast<const engine::Sprite*>(c);
        h.add(s.shape);
        h.add(s.size);
        h.add(s.color);
        h.add(s.hasColor2);
        h.add(s.color2);
        h.add(s.radius);
        h.add(s.width);
        h.add(s.points);
        h.add(s.symbol);
        h.add(s.label);
        h.add(s.pips);
        h.add(s.order);
        h.add(s.hint);
    } else {
        const auto& t = *static_cast<const ui::TextLabel*>(c);
        h.add(t.text);
        h.add(t.size);
        h.add(t.color);
        h.add(t.align);
        h.add(t.bold);
        h.add(t.order);
        h.add(t.hint);
    }
    return h.h;
}

} // namespace

void Window::Impl::collectItems(const runtime::Runtime& engine) {
    items.clear();
    sigs.clear();
    const engine::Scene* scene = engine.scene();
    if (!scene) return;
    const auto& objects = scene->objects();
    for (uint32_t i = 0; i < objects.size(); ++i) {
        const engine::GameObject& o = *objects[i];
        if (!o.showing()) continue;
        const auto& comps = o.components();
        for (uint16_t j = 0; j < comps.size(); ++j) { // NOLINT(bugprone-too-small-loop-variable)
            const engine::Component* c = comps[j].get();
            if (!c->enabled) continue;
            if (auto* s = dynamic_cast<const engine::Sprite*>(c))
                items.push_back({s->order + s->hint.raise, i, 0, j, c});
            else if (auto* t = dynamic_cast<const ui::TextLabel*>(c))
                items.push_back({t->order + t->hint.raise, i, 1, j, c});
        }
    }
    // Higher orders later; ties in scene order, an object's sprites before its text.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.object != b.object) return a.object < b.object;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.index < b.index;
    });
    for (const Item& it : items)
        sigs.push_back(signature(it.component, it.kind));
}

void Window::Impl::notePageEdge(engine::Color bg) {
    // What the canvas shows at its edge: its background under every plain layer that covers
    // the whole of it (a dialog's dim).
    engine::Color edge = bg;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != 0) continue;
        const auto& s = *static_cast<const engine::Sprite*>(items[i].component);
        const SDL_Rect& b = boxes[i];
        if (s.shape != engine::Shape::Rect || s.radius > 0 || s.hasColor2 || b.x > 0 || b.y > 0 ||
            b.x + b.w < outW || b.y + b.h < outH)
            continue;
        const engine::Color c = faded(s.color, s.hint.fade);
        auto mixIn = [&](uint8_t under, uint8_t top) {
            return static_cast<uint8_t>((top * c.a + under * (255 - c.a) + 127) / 255);
        };
        edge = {mixIn(edge.r, c.r), mixIn(edge.g, c.g), mixIn(edge.b, c.b), 255};
    }
    if (edge == pageEdge) return;
    pageEdge = edge;
#ifdef __EMSCRIPTEN__
    // The page round the canvas (the safe-area strips of a notched screen) shows the same, so
    // a dialog dims the whole screen.
    EM_ASM(
        {
            var c = 'rgb(' + $0 + ',' + $1 + ',' + $2 + ')';
            document.documentElement.style.background = c;
            document.body.style.background = c;
            var meta = document.querySelector('meta[name=theme-color]');
            if (meta) meta.content = c;
        },
        edge.r, edge.g, edge.b);
#endif
}

void Window::Impl::cover(const SDL_Rect& r) {
    if (covered.w <= 0 || covered.h <= 0)
        covered = r;
    else
        SDL_UnionRect(&covered, &r, &covered);
}

void Window::Impl::drawItem(size_t i, const View& view) {
    {
        const Item& it = items[i];
        if (it.kind == 0) {
            drawSprite(*static_cast<const engine::Sprite*>(it.component), view);
            return;
        }
        const auto& t = *static_cast<const ui::TextLabel*>(it.component);
        const engine::Color color = faded(themed(t.color), t.hint.fade);
        if (t.text.empty() || color.a == 0) return;
        const engine::Vec3 p = t.owner().position();
        const engine::Vec2 at = view.worldToPixel({p.x + t.hint.offset.x, p.y + t.hint.offset.y});
        const int px = static_cast<int>(std::lround(t.size * t.hint.scale * view.scale));
        const Align a = t.align == ui::Align::Left    ? Align::Left
                        : t.align == ui::Align::Right ? Align::Right
                                                      : Align::Center;
        if (px >= 2) text(t.text, px, t.bold, color, at.x, at.y, a);
    }
}

namespace {

// Once the textures not shown in the last frames hold more than `spare` pixels, the ones
// used longest ago go until they fit.
template <class Map> size_t evictOldest(Map& cache, size_t spare, uint64_t frameNo) {
    size_t held = 0, freed = 0;
    for (const auto& [key, t] : cache)
        if (t.used + 2 < frameNo) held += static_cast<size_t>(t.w) * static_cast<size_t>(t.h);
    if (held <= spare) return 0;
    std::vector<std::pair<uint64_t, uint64_t>> old; // last use, key
    for (const auto& [key, t] : cache)
        if (t.used + 2 < frameNo) old.push_back({t.used, key});
    std::sort(old.begin(), old.end());
    for (size_t i = 0; i < old.size() && held > spare; ++i) {
        auto it = cache.find(old[i].second);
        const size_t pixels = static_cast<size_t>(it->second.w) * static_cast<size_t>(it->second.h);
        held -= pixels;
        freed += pixels;
        SDL_DestroyTexture(it->second.tex);
        cache.erase(it);
    }
    return freed;
}

} // namespace

namespace {

template <class Map> void dropOldestDrawn(Map& cache, size_t& held, size_t most, uint64_t keep) {
    while (held > most) {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->first != keep &&
                (oldest == cache.end() || it->second.drawn < oldest->second.drawn))
                oldest = it;
        if (oldest == cache.end()) return;
        held -= static_cast<size_t>(oldest->second.w) * static_cast<size_t>(oldest->second.h);
        SDL_DestroyTexture(oldest->second.tex);
        cache.erase(oldest);
    }
}

} // namespace

void Window::Impl::boundTextures(uint64_t keep, bool text) {
    // What a 540x960 window shows, an advert over the board, fits: 1.5 MiB of shapes and
    // 256 KiB of text.
    constexpr size_t kBytesPerPixel = 4;
    if (!keepsPixels || watchBar) return; // every frame redraws everything there
    if (text)
        dropOldestDrawn(texts, textPixels, (256u << 10) / kBytesPerPixel, keep);
    else
        dropOldestDrawn(shapes, shapePixels, (3u << 19) / kBytesPerPixel, keep);
}

void Window::Impl::evictUnused() {
    // A resize leaves a whole set of textures at the old size behind; the steps of a tumbling
    // die and of a hop come back at the next roll and walk, so the most recent are kept, up
    // to a budget in bytes whatever the window's size: 1 MiB of shapes, 256 KiB of text.
    constexpr size_t kBytesPerPixel = 4;
    shapePixels -= evictOldest(shapes, (1u << 20) / kBytesPerPixel, frameNo);
    textPixels -= evictOldest(texts, (256u << 10) / kBytesPerPixel, frameNo);
}

namespace {

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Joins rectangles that overlap (or nearly touch) until none do; many small ones become
// their union, which is cheaper to redraw than many passes over the items.
void merge(std::vector<SDL_Rect>& rects) {
    constexpr int kNear = 8;
    constexpr size_t kMost = 8;
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const SDL_Rect grown{rects[i].x - kNear, rects[i].y - kNear, rects[i].w + 2 * kNear,
                                     rects[i].h + 2 * kNear};
                if (!overlaps(grown, rects[j])) continue;
                SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                break;
            }
    }
    if (rects.size() > kMost) {
        for (size_t i = 1; i < rects.size(); ++i)
            SDL_UnionRect(&rects[0], &rects[i], &rects[0]);
        rects.resize(1);
    }
}

} // namespace

// Each item's box: kept from the last frame while it looks the same, else measured; the
// texture keys it uses are kept with it.
void Window::Impl::measureItems(const View& view, bool whole) {
    boxes.resize(items.size());
    drawing.clear();
    drawingKeys.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const Drawn key{sigs[i], {}, 0, 0};
        auto was = std::lower_bound(drawn.begin(), drawn.end(), key);
        const auto key0 = static_cast<uint32_t>(drawingKeys.size());
        if (!whole && was != drawn.end() && was->sig == sigs[i]) {
            boxes[i] = was->box;
            for (uint32_t k = was->key0; k < was->key0 + was->keys; ++k) {
                const UsedKey& u = drawnKeys[k];
                drawingKeys.push_back(u);
                if (u.text) {
                    if (auto t = texts.find(u.key); t != texts.end()) t->second.used = frameNo;
                } else if (auto t = shapes.find(u.key); t != shapes.end()) {
                    t->second.used = frameNo;
                }
            }
        } else {
            measuring = recording = true;
            covered = {};
            drawItem(i, view);
            measuring = recording = false;
            boxes[i] = covered;
        }
        drawing.push_back(
            {sigs[i], boxes[i], key0, static_cast<uint32_t>(drawingKeys.size()) - key0});
    }
    std::sort(drawing.begin(), drawing.end());
}

// What changed since the last frame: the boxes of items gone or changed, and of items new or
// changed (the whole window when it is drawn whole).
void Window::Impl::findDamage(bool whole, const SDL_Rect& all) {
    damage.clear();
    if (whole) {
        damage.push_back(all);
    } else {
        auto add = [&](const SDL_Rect& r) {
            SDL_Rect in;
            if (r.w > 0 && r.h > 0 && SDL_IntersectRect(&r, &all, &in)) damage.push_back(in);
        };
        auto a = drawn.begin(), b = drawing.begin();
        while (a != drawn.end() || b != drawing.end()) {
            if (b == drawing.end() || (a != drawn.end() && a->sig < b->sig)) {
                add((a++)->box);
            } else if (a == drawn.end() || b->sig < a->sig) {
                add((b++)->box);
            } else {
                ++a;
                ++b;
            }
        }
        merge(damage);
    }
}

void Window::Impl::renderFrame(runtime::Runtime& engine, std::optional<double> drawAt, bool whole) {
    ++frameNo;
    engine.prepareDraw(drawAt.value_or(engine.time()));
    updateOutputSize(engine);
    const int want = engine.display().vSyncCount == 1 ? 1 : 0;
    if (!software && want != vsync) {
        if (SDL_RenderSetVSync(renderer, want) != 0) logError("cannot change vsync");
        vsync = want;
    }
    const View view = computeView(engine, outW, outH);
    engine::Color bg{0, 0, 0, 255};
    if (engine.scene())
        if (const engine::Camera* cam = engine.scene()->mainCamera()) bg = cam->background;
    bg.a = 255;
    if (highContrast) bg = {0, 0, 0, 255};
    const View::PixelRect vp = view.viewport();
    const SDL_Rect viewport{vp.x, vp.y, vp.w, vp.h};
    const SDL_Rect all{0, 0, outW, outH};

    collectItems(engine);
    Fnv1a vh;
    vh.add(outW);
    vh.add(outH);
    vh.add(view.scale);
    vh.add(view.camera);
    vh.add(view.viewWidth);
    vh.add(bg);
    vh.add(engine.scene());
    const uint64_t viewSig = vh.h;
    noteAd(engine);
    const int ads = adState(engine);
    SDL_Surface* surface = software ? SDL_GetWindowSurface(window) : nullptr;
    // An interstitial covers the window and clips its own parts: it is drawn whole.
    whole = whole || viewSig != drawnViewSig || ads != drawnAdState || surface != drawnSurface ||
            engine.ads().interstitialShowing();

    measureItems(view, whole);
    notePageEdge(bg);

    findDamage(whole, all);
    damageAll = whole;

    for (const SDL_Rect& r : damage) {
        check(SDL_RenderSetClipRect(renderer, &r), "cannot clip");
        if (whole) {
            check(SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255), "cannot set the colour");
            if (SDL_RenderClear(renderer) != 0) logError("cannot clear");
        } else {
            fillRect(r.x, r.y, r.w, r.h, bg);
        }
        SDL_Rect inside;
        if (SDL_IntersectRect(&r, &viewport, &inside)) {
            check(SDL_RenderSetClipRect(renderer, &inside), "cannot clip");
            for (size_t i = 0; i < items.size(); ++i)
                if (whole || overlaps(boxes[i], inside)) drawItem(i, view);
        }
        check(SDL_RenderSetClipRect(renderer, whole ? nullptr : &r), "cannot clip");
        drawAds(engine);
    }
    check(SDL_RenderSetClipRect(renderer, nullptr), "cannot clip");
    if (watchBar) drawWatchBar(); // over everything; a watched window is drawn whole
    drawn.swap(drawing);
    drawnKeys.swap(drawingKeys);
    drawnViewSig = viewSig;
    drawnAdState = ads;
    drawnSurface = surface;
    evictUnused();
}

} // namespace sdl
