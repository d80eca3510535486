#include "raster.h"

#include "fnv1a.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl::raster {

namespace {

struct P {
    float x, y;
};

// Premultiplied colour.
struct Px {
    float r = 0, g = 0, b = 0, a = 0;
};

// std::lround for v >= 0, without the library call (exact: the sum is exact in double).
inline long roundUp(float v) {
    return static_cast<long>(static_cast<double>(v) + 0.5); // NOLINT(bugprone-incorrect-roundings)
}
inline float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float coverage(float d) {
    return clamp01(0.5f - d);
}
inline float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

inline Px paint(engine::Color c, float cov) {
    const float a = c.a / 255.f * cov;
    return {c.r / 255.f * a, c.g / 255.f * a, c.b / 255.f * a, a};
}
inline void over(Px& dst, const Px& src) {
    const float k = 1 - src.a;
    dst.r = src.r + dst.r * k;
    dst.g = src.g + dst.g * k;
    dst.b = src.b + dst.b * k;
    dst.a = src.a + dst.a * k;
}
inline Px add(Px a, Px b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

inline engine::Color mix(engine::Color a, engine::Color b, float t) {
    auto m = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(roundUp(x + (y - x) * clamp01(t)));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}
inline engine::Color withAlpha(engine::Color c, uint8_t a) {
    return {c.r, c.g, c.b, a};
}
const engine::Color kWhite{255, 255, 255, 255};
const engine::Color kBlack{0, 0, 0, 255};

float sdRoundRect(float x, float y, float hw, float hh, float r) {
    r = std::clamp(r, 0.f, std::min(hw, hh));
    const float qx = std::fabs(x) - hw + r, qy = std::fabs(y) - hh + r;
    return len(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Exact signed distance to a closed polygon (convex or not).
float sdPolygon(const P* v, int n, float px, float py) {
    float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    float s = 1;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = px - v[i].x, wy = py - v[i].y;
        const float h = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        const float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        const bool c0 = py >= v[i].y, c1 = py<v[j].y, c2 = ex * wy> ey * wx;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
}

float sdSegment(float px, float py, P a, P b) {
    const float pax = px - a.x, pay = py - a.y, bax = b.x - a.x, bay = b.y - a.y;
    const float h = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
    return len(pax - bax * h, pay - bay * h);
}

void starPoints(float outer, float inner, P* out) {
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(-M_PI / 2 + i * M_PI / 5);
        const float r = (i % 2 == 0) ? outer : inner;
        out[i] = {r * std::cos(a), r * std::sin(a)};
    }
}

// Fill `colour` with an outline of `ow` pixels in color2: coverage split between the two
// so a translucent fill never shows the outline through itself.
Px filledOutlined(const Look& s, float d, float dInner, float ow) {
    if (!s.hasColor2 || ow <= 0) return paint(s.color, coverage(d));
    const float inner = coverage(dInner);
    const float ring = std::max(coverage(d) - inner, 0.f);
    return add(paint(s.color, inner), paint(s.color2, ring));
}

float outlineWidth(const Look& s) {
    if (s.line > 0) return s.line;
    return 1;
}

Px shadeRoundRect(const Look& s, float x, float y) {
    const float d = sdRoundRect(x, y, s.halfW, s.halfH, s.radius);
    Px out;
    const float ow = outlineWidth(s);
    const Px body = filledOutlined(
        s, d, sdRoundRect(x, y, s.halfW - ow, s.halfH - ow, std::max(s.radius - ow, 0.f)), ow);
    if (s.shadowAlpha > 0) {
        const float ds = sdRoundRect(x, y - s.shadowDy, s.halfW, s.halfH, s.radius);
        const float a =
            (1 - smooth(-s.shadowBlur, s.shadowBlur, ds)) * s.shadowAlpha * (1 - coverage(d));
        out = paint(kBlack, a);
    }
    if (s.kind == Kind::Panel) {
        // A faint light edge along the top of the card.
        const float fromTop = y + s.halfH;
        const float top =
            coverage(d) * (1 - coverage(d + 1.5f)) * (1 - smooth(0, s.radius + 2, fromTop)) * 0.6f;
        Px b = body;
        over(b, paint(withAlpha(kWhite, s.color.a), top));
        over(out, b);
        return out;
    }
    over(out, body);
    return out;
}

Px shadeGlow(const Look& s, float x, float y) {
    const float half = s.line * 0.5f;
    const float d = sdRoundRect(x, y, s.halfW, s.halfH, s.radius);
    const float t = (d + half) / half; // 0 in the middle of the band, +-1 at its edges
    const float k = t >= 0 ? 0.85f : 1.3f;
    const float intensity = std::exp(-(t * k) * (t * k));
    const engine::Color c = mix(s.color, kWhite, 0.5f * std::exp(-t * t * 3));
    return paint(c, intensity * 0.95f);
}

Px shadeCircle(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    const float l = len(x, y);
    const float d = l - r;
    const float ow = std::max(1.f, 0.07f * r);
    Px out = filledOutlined(s, d, d + ow, ow);
    if (s.hasColor2) {
        // A shallow dip: a soft shade under the upper rim.
        const float inner = coverage(d + ow);
        const float dip = (1 - smooth(-0.35f * r, 0.05f * r, len(x, y - 0.18f * r) - r)) * inner;
        over(out, paint(withAlpha(kBlack, 60), dip * smooth(0.2f * r, -0.9f * r, y)));
    }
    return out;
}

Px shadeRing(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    const float w = std::min(s.line, r);
    const float l = len(x, y);
    const float ri = r - w;
    const float d = std::max(l - r, ri - l);
    Px out;
    // Soft glow on both sides, wider outside.
    const float gOut = l > r ? std::exp(-std::pow((l - r) / std::max(0.7f * w, 2.f), 2.f)) : 0;
    const float gIn = l < ri ? std::exp(-std::pow((ri - l) / std::max(0.45f * w, 1.5f), 2.f)) : 0;
    out = paint(s.color, 0.55f * std::max(gOut, gIn));
    const float mid = (l - (r - w * 0.5f)) / (w * 0.5f);
    const engine::Color c = mix(s.color, kWhite, 0.55f * std::exp(-mid * mid * 2.5f));
    over(out, paint(c, coverage(d)));
    return out;
}

Px shadeStar(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    P pts[10];
    starPoints(r, r * 0.45f, pts);
    // The points of a five-pointed star do not reach the bottom of its box: centre it.
    const float yShift = r * (1 - std::cos(static_cast<float>(M_PI / 5))) * 0.5f;
    const float d = sdPolygon(pts, 10, x, y + yShift);
    const float ow = std::max(1.f, 0.06f * r);
    return filledOutlined(s, d, d + ow, ow);
}

Px shadeTriangle(const Look& s, float x, float y) {
    const P pts[3] = {
        {s.points[0], s.points[1]}, {s.points[2], s.points[3]}, {s.points[4], s.points[5]}};
    // A third of a pixel wider so that triangles sharing an edge leave no seam.
    const float d = sdPolygon(pts, 3, x, y) - 0.35f;
    const float ow = std::max(1.f, s.line);
    return filledOutlined(s, d, d + ow, ow);
}

float symbolDistance(Symbol sym, float x, float y, float k) {
    switch (sym) {
    case Symbol::Circle:
        return len(x, y) - k;
    case Symbol::Square:
        return sdRoundRect(x, y, 0.8f * k, 0.8f * k, 0.2f * k);
    case Symbol::Triangle: {
        const float cr = 1.12f * k, cy = 0.12f * k;
        const P pts[3] = {
            {0, cy - cr}, {cr * 0.8660254f, cy + cr * 0.5f}, {-cr * 0.8660254f, cy + cr * 0.5f}};
        return sdPolygon(pts, 3, x, y) - 0.06f * k;
    }
    case Symbol::Diamond: {
        const P pts[4] = {{0, -1.08f * k}, {0.95f * k, 0}, {0, 1.08f * k}, {-0.95f * k, 0}};
        return sdPolygon(pts, 4, x, y) - 0.05f * k;
    }
    case Symbol::None:
        break;
    }
    return 1e9f;
}

// The symbol's size on a token, of the body's radius: large enough for a numeral readable on
// a phone.
constexpr float kSymbolSize = 0.7f;

Px shadeToken(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    const float l = len(x, y);
    const float d = l - r;
    const float ow = std::max(1.f, 0.1f * r);
    const float ri = r - ow;
    // Drop shadow under the piece.
    const float ds = len(x, y - 0.14f * r) - r;
    // Beyond the shadow and the edge every layer covers nothing (the symbol keeps well inside
    // the body), as in the die: a third of the texture is left out.
    if (ri > 0 && ds >= 0.25f * r && d >= 0.5f) return {};
    Px out = paint(kBlack, (1 - smooth(-0.2f * r, 0.25f * r, ds)) * 0.40f * (1 - coverage(d)));
    // Dark outline.
    over(out, paint(mix(s.color, kBlack, 0.55f), coverage(d)));
    // Body: lit from the upper left, darker towards the lower rim.
    const float di = l - ri;
    const float lightT = clamp01(len(x + 0.35f * ri, y + 0.45f * ri) / (1.6f * ri));
    engine::Color body = mix(mix(s.color, kWhite, 0.30f), s.color, smooth(0, 1, lightT));
    body = mix(body, mix(s.color, kBlack, 0.25f),
               smooth(0.55f * ri, ri, l) * smooth(-0.6f * ri, ri, y));
    over(out, paint(body, coverage(di)));
    // Gloss: a soft white lens across the top.
    const float ex = x / (0.66f * ri), ey = (y + 0.48f * ri) / (0.36f * ri);
    const float e = len(ex, ey);
    over(out, paint(kWhite, (1 - smooth(0.55f, 1.0f, e)) * 0.42f * coverage(di + 0.5f)));
    // Symbol.
    if (s.symbol != Symbol::None) {
        const float k = kSymbolSize * ri;
        const float dsym = symbolDistance(s.symbol, x, y, k);
        over(out, paint(withAlpha(mix(s.color, kBlack, 0.5f), 70),
                        coverage(dsym - 0.8f) * (1 - coverage(dsym))));
        over(out, paint(s.hasColor2 ? s.color2 : kWhite, coverage(dsym)));
    }
    return out;
}

Px shadeDie(const Look& s, float x, float y) {
    const float h = std::min(s.halfW, s.halfH);
    const float rad = 0.24f * h * 2 * 0.5f;
    const float fi = 0.12f * h;
    const float face = sdRoundRect(x, y - 0.03f * h, h - fi, h - fi * 1.3f, rad * 0.8f);
    const engine::Color faceCol =
        mix(s.color, engine::Color{236, 239, 241, 255}, 0.6f * smooth(-h, h, y));
    Px out;
    if (coverage(face) >= 1 && s.color.a == 255) {
        // Inside the flat face, which is opaque: the layers below it do not show.
        out = paint(faceCol, 1);
    } else {
        const float d = sdRoundRect(x, y, h, h, rad);
        const float ds = sdRoundRect(x, y - 0.1f * h, h, h, rad);
        // Beyond the shadow and the die's edge every layer covers nothing.
        if (ds >= 0.22f * h && d >= 0.5f) return out;
        out = paint(kBlack, (1 - smooth(-0.12f * h, 0.22f * h, ds)) * 0.42f * (1 - coverage(d)));
        // Outside the edge only the shadow shows.
        if (d >= 0.5f) return out;
        // Edge, the rounded sides a little darker, and the flat face.
        const float ow = std::max(1.f, 0.035f * h);
        over(out, paint(mix(s.color, engine::Color{84, 110, 122, 255}, 0.75f), coverage(d)));
        const float side = sdRoundRect(x, y, h - ow, h - ow, rad - ow);
        const engine::Color sideCol =
            mix(s.color, engine::Color{176, 190, 197, 255}, 0.25f + 0.55f * smooth(-h, h, y));
        over(out, paint(sideCol, coverage(side)));
        over(out, paint(faceCol, coverage(face)));
    }
    if (s.pips >= 1 && s.pips <= 6) {
        static const int layout[7][6][2] = {
            {},
            {{0, 0}},
            {{-1, -1}, {1, 1}},
            {{-1, -1}, {0, 0}, {1, 1}},
            {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
            {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
            {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
        };
        const float step = 0.48f * h, pr = 0.17f * h;
        const engine::Color pip = s.hasColor2 ? s.color2 : kBlack;
        float best = 1e9f;
        for (int i = 0; i < s.pips; ++i) {
            const float px = static_cast<float>(layout[s.pips][i][0]) * step;
            const float py = static_cast<float>(layout[s.pips][i][1]) * step - 0.03f * h;
            best = std::min(best, len(x - px, y - py) - pr);
        }
        // Pips are dimples: darker towards the top, where the face shades them.
        const engine::Color pc = mix(pip, kBlack, 0.3f * smooth(0.f, -pr, best + pr * 0.0f));
        over(out, paint(pc, coverage(best)));
    }
    return out;
}

Px shadeClose(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    const float d = len(x, y) - r;
    Px out = paint(s.color, coverage(d));
    const float a = 0.34f * r, t = std::max(1.2f, 0.09f * r);
    const float dc =
        std::min(sdSegment(x, y, {-a, -a}, {a, a}), sdSegment(x, y, {-a, a}, {a, -a})) - t;
    over(out, paint(s.hasColor2 ? s.color2 : kWhite, coverage(dc)));
    return out;
}

Px shadeSpeaker(const Look& s, float x, float y) {
    const float r = std::min(s.halfW, s.halfH);
    // The box and its cone, left of the middle.
    const P cone[] = {{-0.78f * r, -0.26f * r}, {-0.36f * r, -0.26f * r}, {0.06f * r, -0.66f * r},
                      {0.06f * r, 0.66f * r},   {-0.36f * r, 0.26f * r},  {-0.78f * r, 0.26f * r}};
    float d = sdPolygon(cone, 6, x, y);
    const float t = std::max(1.f, 0.085f * r);
    if (s.pips == 0) {
        const float c = 0.52f * r, a = 0.22f * r;
        d = std::min(d, std::min(sdSegment(x, y, {c - a, -a}, {c + a, a}),
                                 sdSegment(x, y, {c - a, a}, {c + a, -a})) -
                            t);
    } else {
        // Two arcs about the cone's mouth, 50 degrees either side of the horizontal, with
        // round ends.
        const float ox = x - 0.06f * r, dist = len(ox, y);
        const float cosA = 0.643f, sinA = 0.766f;
        const bool within = ox > 0 && std::fabs(y) * cosA <= ox * sinA;
        for (float radius : {0.38f * r, 0.68f * r}) {
            const float arc = within ? std::fabs(dist - radius)
                                     : len(ox - radius * cosA, std::fabs(y) - radius * sinA);
            d = std::min(d, arc - t);
        }
    }
    return paint(s.color, coverage(d));
}

Px shade(const Look& s, float x, float y) {
    switch (s.kind) {
    case Kind::RoundRect:
    case Kind::Panel:
        return shadeRoundRect(s, x, y);
    case Kind::Glow:
        return shadeGlow(s, x, y);
    case Kind::Circle:
        return shadeCircle(s, x, y);
    case Kind::Ring:
        return shadeRing(s, x, y);
    case Kind::Star:
        return shadeStar(s, x, y);
    case Kind::Triangle:
        return shadeTriangle(s, x, y);
    case Kind::Token:
        return shadeToken(s, x, y);
    case Kind::Die: // upright here; rasterize turns the point for a turned one
        return shadeDie(s, x, y);
    case Kind::Close:
        return shadeClose(s, x, y);
    case Kind::Speaker:
        return shadeSpeaker(s, x, y);
    }
    return {};
}

inline uint32_t pack(Px p) {
    const float a = clamp01(p.a);
    if (a <= 0.5f / 255) return 0;
    auto ch = [a](float v) { return static_cast<uint32_t>(roundUp(clamp01(v / a) * 255)); };
    return (static_cast<uint32_t>(roundUp(a * 255)) << 24) | (ch(p.r) << 16) | (ch(p.g) << 8) |
           ch(p.b);
}

} // namespace

uint64_t hash(const Look& s) {
    Fnv1a h;
    h.add(s.kind);
    h.add(s.symbol);
    h.add(s.hasColor2);
    h.add(s.shadow);
    h.add(s.pips);
    h.add(s.texWidth);
    h.add(s.texHeight);
    h.add(s.centerX);
    h.add(s.centerY);
    h.add(s.halfW);
    h.add(s.halfH);
    h.add(s.radius);
    h.add(s.line);
    h.add(s.color);
    h.add(s.color2);
    h.add(s.angle);
    h.add(s.shadowDy);
    h.add(s.shadowBlur);
    h.add(s.shadowAlpha);
    for (float p : s.points)
        h.add(p);
    return h.h;
}

void prepare(Look& s) {
    if (!s.shadow || (s.kind != Kind::RoundRect && s.kind != Kind::Panel)) {
        s.shadowDy = s.shadowBlur = s.shadowAlpha = 0;
        return;
    }
    const float m = 2 * std::min(s.halfW, s.halfH);
    if (s.kind == Kind::Panel) {
        s.shadowDy = std::round(std::clamp(0.025f * m, 1.5f, 14.f) * 4) / 4;
        s.shadowBlur = std::round(std::clamp(0.06f * m, 2.f, 28.f) * 4) / 4;
        s.shadowAlpha = 0.38f;
    } else {
        s.shadowDy = std::round(std::clamp(0.012f * m, 1.f, 5.f) * 4) / 4;
        s.shadowBlur = std::round(std::clamp(0.02f * m, 1.5f, 8.f) * 4) / 4;
        s.shadowAlpha = 0.30f;
    }
}

int margin(const Look& s) {
    const float m = std::min(s.halfW, s.halfH);
    float extra = 1;
    switch (s.kind) {
    case Kind::RoundRect:
    case Kind::Panel:
        if (s.shadowAlpha > 0) extra = s.shadowDy + s.shadowBlur + 1;
        break;
    case Kind::Glow:
        extra = 1.6f * s.line + 1;
        break;
    case Kind::Ring:
        extra = 2.2f * std::max(0.7f * s.line, 2.f) + 1;
        break;
    case Kind::Token:
        extra = 0.4f * m + 1;
        break;
    case Kind::Die:
        extra = 0.34f * m + 1 + (s.angle != 0 ? 0.42f * m : 0); // a turned corner reaches out
        break;
    default:
        break;
    }
    return static_cast<int>(std::ceil(extra));
}

void rasterize(const Look& s, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(s.texWidth) * s.texHeight);
    // A turned die: its turn once, not per pixel.
    const bool turned = s.kind == Kind::Die && s.angle != 0;
    const float c = turned ? std::cos(s.angle) : 1, sn = turned ? std::sin(s.angle) : 0;
    for (int j = 0; j < s.texHeight; ++j) {
        const float y = static_cast<float>(j) + 0.5f - s.centerY;
        uint32_t* row = out.data() + static_cast<size_t>(j) * s.texWidth;
        for (int i = 0; i < s.texWidth; ++i) {
            const float x = static_cast<float>(i) + 0.5f - s.centerX;
            row[i] = pack(turned ? shadeDie(s, c * x - sn * y, sn * x + c * y) : shade(s, x, y));
        }
    }
}

LabelBox tokenLabel(Symbol symbol, float halfSize) {
    const float ow = std::max(1.f, 0.1f * halfSize);
    const float k = kSymbolSize * (halfSize - ow);
    LabelBox b;
    switch (symbol) {
    case Symbol::Triangle:
        b.dy = 0.2f * k;
        b.maxWidth = 1.4f * k;
        b.pixelSize = 1.45f * k;
        break;
    case Symbol::Diamond:
        b.maxWidth = 1.4f * k;
        b.pixelSize = 1.5f * k;
        break;
    case Symbol::None:
        b.maxWidth = 1.5f * halfSize;
        b.pixelSize = 1.0f * halfSize;
        break;
    default:
        b.maxWidth = 1.55f * k;
        b.pixelSize = 1.55f * k;
        break;
    }
    // On a small token the numeral outgrows its symbol, up to most of the body's height:
    // digits of 11 px (a 16 px font) read at a glance on a phone, the halo keeps them clear of
    // the body where they spill over.
    constexpr float kLeastPixels = 16;
    const float body = halfSize - ow;
    if (b.pixelSize < kLeastPixels) {
        b.pixelSize = std::min(kLeastPixels, 2.4f * body);
        b.maxWidth = std::max(b.maxWidth, 1.7f * body);
        b.dy *= 0.5f;
    }
    return b;
}

engine::Color tokenLabelColor(engine::Color body, engine::Color symbol) {
    auto luma = [](engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    // Dark on a light symbol, white on a dark one: the strongest contrast either way.
    return luma(symbol) > 150 ? mix(body, kBlack, 0.7f) : kWhite;
}

engine::Color tokenLabelHalo(engine::Color body, engine::Color symbol) {
    return tokenLabelColor(body, symbol) == kWhite ? mix(body, kBlack, 0.75f) : kWhite;
}

Symbol parseSymbol(const char* name) {
    const std::string_view n(name);
    if (n == "circle") return Symbol::Circle;
    if (n == "square") return Symbol::Square;
    if (n == "triangle") return Symbol::Triangle;
    if (n == "diamond") return Symbol::Diamond;
    return Symbol::None;
}

} // namespace sdl::raster
