/*
 * Turns SVG text into a square buffer of ARGB pixels. drawSvgIcon pulls tags one at a time through
 * nextTag, takes the drawing's area from the root tag, then paints shapes in document order into
 * one accumulation buffer. A stack of styles carries fill and stroke from a group to what it
 * holds, and shapeOf turns a tag into a Shape whose signed distance decides which samples are
 * filled or stroked. Tag names and attribute values are views into the caller's text, which has to
 * stay alive during the drawing.
 */
#include "svg_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace sdl {

namespace {

// A colour with channels from 0 to 1. A default Paint is `none`, which paints nothing and is not
// the same as black.
struct Paint {
    bool none = true;
    float r = 0, g = 0, b = 0;
};

struct Style {
    Paint fill{false, 0, 0, 0}; // black unless said otherwise
    Paint stroke;
    float strokeWidth = 1;
};

// One tag: its name and attributes, straight from the text.
struct Tag {
    std::string_view name;
    bool closing = false;     // </g>
    bool selfClosing = false; // <rect ... />
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    std::optional<std::string_view> get(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return std::nullopt;
    }
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next tag from `at` on, comments, declarations and text skipped; false at the end.
bool nextTag(std::string_view s, size_t& at, Tag& tag) {
    // `at` moves past a tag before its contents are looked at, so each call goes on where the last
    // one ended. On a false return `tag` still holds the last tag read.
    while (true) {
        const size_t open = s.find('<', at);
        if (open == std::string_view::npos) return false;
        if (s.substr(open, 4) == "<!--") {
            const size_t end = s.find("-->", open);
            if (end == std::string_view::npos) return false;
            at = end + 3;
            continue;
        }
        const size_t close = s.find('>', open);
        if (close == std::string_view::npos) return false;
        at = close + 1;
        if (s[open + 1] == '?' || s[open + 1] == '!') continue;
        std::string_view body = s.substr(open + 1, close - open - 1);
        tag = {};
        if (!body.empty() && body.front() == '/') {
            tag.closing = true;
            body.remove_prefix(1);
        }
        // The slash goes before the name is split off, or "<g/>" would be named "g/".
        if (!body.empty() && body.back() == '/') {
            tag.selfClosing = true;
            body.remove_suffix(1);
        }
        size_t i = 0;
        while (i < body.size() && !isSpace(body[i]))
            ++i;
        tag.name = body.substr(0, i);
        while (i < body.size()) {
            while (i < body.size() && isSpace(body[i]))
                ++i;
            const size_t key = i;
            while (i < body.size() && body[i] != '=' && !isSpace(body[i]))
                ++i;
            const std::string_view name = body.substr(key, i - key);
            while (i < body.size() && isSpace(body[i]))
                ++i;
            // A key without '=' or a value without quotes ends the list; the attributes read so
            // far are kept.
            if (i >= body.size() || body[i] != '=') break;
            ++i;
            while (i < body.size() && isSpace(body[i]))
                ++i;
            if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) break;
            const char quote = body[i++];
            const size_t end = body.find(quote, i);
            if (end == std::string_view::npos) break;
            tag.attributes.emplace_back(name, body.substr(i, end - i));
            i = end + 1;
        }
        return true;
    }
}

// The numbers of a list ("0 0 256 256", "107,107 107,149").
std::vector<float> numbers(std::string_view s) {
    std::vector<float> out;
    // strtof needs a terminating zero, which a view into the document does not have.
    std::string text(s);
    const char* p = text.c_str();
    while (*p) {
        if (isSpace(*p) || *p == ',') {
            ++p;
            continue;
        }
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p || !std::isfinite(v)) break; // "inf", "nan" and overflows end the list
        out.push_back(v);
        p = end;
    }
    return out;
}

// A unit is ignored: "10px" reads as 10. `otherwise` stands in for a missing attribute or one that
// does not start with a number.
float number(const Tag& t, std::string_view key, float otherwise = 0) {
    const auto v = t.get(key);
    if (!v) return otherwise;
    const std::vector<float> n = numbers(*v);
    return n.empty() ? otherwise : n[0];
}

// nullopt means the colour was not understood, and styled then keeps the inherited one; a Paint
// with `none` set is an explicit request for no paint.
std::optional<Paint> paint(std::string_view v) {
    if (v == "none") return Paint{};
    auto hex = [&](size_t i, size_t n) {
        return static_cast<float>(std::strtol(std::string(v.substr(i, n)).c_str(), nullptr, 16));
    };
    // Two digits a channel: "#ffc107" gives 255/255, 193/255 and 7/255.
    if (v.size() == 7 && v[0] == '#')
        return Paint{false, hex(1, 2) / 255, hex(3, 2) / 255, hex(5, 2) / 255};
    // One digit over 15 equals the doubled digit over 255: 8/15 is 0x88/255.
    if (v.size() == 4 && v[0] == '#')
        return Paint{false, hex(1, 1) / 15, hex(2, 1) / 15, hex(3, 1) / 15};
    struct Named {
        std::string_view name;
        Paint paint;
    };
    static const std::array<Named, 5> names = {{{"black", {false, 0, 0, 0}},
                                                {"white", {false, 1, 1, 1}},
                                                {"red", {false, 1, 0, 0}},
                                                {"green", {false, 0, 0.5f, 0}},
                                                {"blue", {false, 0, 0, 1}}}};
    for (const Named& n : names)
        if (n.name == v) return n.paint;
    return std::nullopt;
}

// `s` arrives as a copy of the enclosing style, so what a tag leaves out is inherited and the
// caller's style stays unchanged.
Style styled(const Tag& t, Style s) {
    if (const auto v = t.get("fill"))
        if (const auto p = paint(*v)) s.fill = *p;
    if (const auto v = t.get("stroke"))
        if (const auto p = paint(*v)) s.stroke = *p;
    if (t.get("stroke-width")) s.strokeWidth = std::max(0.f, number(t, "stroke-width", 1));
    return s;
}

// A shape as the signed distance of a point to its outline (negative inside).
struct Shape {
    enum Kind { Rect, Circle, Polygon } kind = Rect;
    float x = 0, y = 0, w = 0, h = 0, radius = 0; // rect: corner and size; circle: centre
    std::vector<float> points;                    // polygon: x, y pairs
    float minX = 0, minY = 0, maxX = 0, maxY = 0; // bounds of the outline

    float distance(float px, float py) const {
        if (kind == Circle) return std::hypot(px - x, py - y) - radius;
        if (kind == Rect) {
            // The radius cannot pass half the shorter side: a 10 by 4 rect with radius 5 gets 2.
            // qx and qy are measured from the inner box that is left without the rounding. For
            // that rect at 0, 0 with square corners, the point 12, 2 gives qx 2, qy -2 and
            // distance 2, while the centre gives -5, -2 and distance -2.
            const float r = std::min({radius, w / 2, h / 2});
            const float qx = std::abs(px - (x + w / 2)) - (w / 2 - r);
            const float qy = std::abs(py - (y + h / 2)) - (h / 2 - r);
            return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) +
                   std::min(std::max(qx, qy), 0.f) - r;
        }
        // Polygon: distance to the nearest edge, negative inside (even-odd).
        float best = 1e30f;
        bool inside = false;
        const size_t n = points.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float ax = points[2 * j], ay = points[2 * j + 1];
            const float bx = points[2 * i], by = points[2 * i + 1];
            // Flips for each edge that a ray going right from the point crosses. The first test
            // fails for a horizontal edge, so the division never meets equal ay and by.
            if ((by > py) != (ay > py) && px < (ax - bx) * (py - by) / (ay - by) + bx)
                inside = !inside;
            const float ex = bx - ax, ey = by - ay;
            const float len = ex * ex + ey * ey;
            // How far along the edge the nearest point lies, held to the edge's ends. Two equal
            // points make an edge of no length, which uses its first point.
            const float t =
                len > 0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / len, 0.f, 1.f) : 0.f;
            best = std::min(best, std::hypot(px - (ax + t * ex), py - (ay + t * ey)));
        }
        return inside ? -best : best;
    }
};

// nullopt for a tag that is none of the three shapes or has no area; the caller skips it. The
// bounds leave out the stroke, which drawSvgIcon adds.
std::optional<Shape> shapeOf(const Tag& t) {
    Shape s;
    if (t.name == "rect") {
        s.kind = Shape::Rect;
        s.x = number(t, "x");
        s.y = number(t, "y");
        s.w = number(t, "width");
        s.h = number(t, "height");
        s.radius = std::max(0.f, t.get("rx") ? number(t, "rx") : number(t, "ry"));
        if (s.w <= 0 || s.h <= 0) return std::nullopt;
        s.minX = s.x, s.minY = s.y, s.maxX = s.x + s.w, s.maxY = s.y + s.h;
    } else if (t.name == "circle") {
        s.kind = Shape::Circle;
        s.x = number(t, "cx");
        s.y = number(t, "cy");
        s.radius = number(t, "r");
        if (s.radius <= 0) return std::nullopt;
        s.minX = s.x - s.radius, s.minY = s.y - s.radius;
        s.maxX = s.x + s.radius, s.maxY = s.y + s.radius;
    } else if (t.name == "polygon") {
        s.kind = Shape::Polygon;
        s.points = numbers(t.get("points").value_or(""));
        // Drops an unpaired last number, so 7 numbers make 3 points; fewer than 3 points enclose
        // nothing.
        s.points.resize(s.points.size() / 2 * 2);
        if (s.points.size() < 6) return std::nullopt;
        s.minX = s.maxX = s.points[0];
        s.minY = s.maxY = s.points[1];
        for (size_t i = 0; i < s.points.size(); i += 2) {
            s.minX = std::min(s.minX, s.points[i]);
            s.maxX = std::max(s.maxX, s.points[i]);
            s.minY = std::min(s.minY, s.points[i + 1]);
            s.maxY = std::max(s.maxY, s.points[i + 1]);
        }
    } else {
        return std::nullopt;
    }
    return s;
}

} // namespace

constexpr int kMaxEdges = 1024; // the game's artwork has about 200

std::vector<uint32_t> drawSvgIcon(std::string_view svg, int pixels, std::string* why) {
    size_t at = 0;
    Tag tag;
    // Skips to the root's opening tag. The loop also stops at the end of the text with some other
    // tag left in `tag`, which is why its name is checked again below.
    while (nextTag(svg, at, tag) && (tag.closing || tag.name != "svg")) {
    }
    // The drawing's area: its view box, else its width and height.
    float vx = 0, vy = 0, vw = 0, vh = 0;
    if (tag.name == "svg" && !tag.closing) {
        const std::vector<float> box = numbers(tag.get("viewBox").value_or(""));
        if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
            vx = box[0], vy = box[1], vw = box[2], vh = box[3];
        } else {
            vw = number(tag, "width");
            vh = number(tag, "height");
        }
    }
    if (!(vw > 0 && vh > 0)) {
        if (why) *why = "no <svg> with a width and height or a viewBox";
        return {};
    }
    // One scale for both axes keeps the proportions, and the offsets centre the shorter side. A
    // view box of "0 0 200 100" at 64 pixels gives k 0.32, ox 0 and oy 16, so the drawing takes
    // rows 16 to 47.
    const float k = static_cast<float>(pixels) / std::max(vw, vh);
    const float ox = (static_cast<float>(pixels) - vw * k) / 2 - vx * k;
    const float oy = (static_cast<float>(pixels) - vh * k) / 2 - vy * k;
    if (!std::isfinite(k) || !std::isfinite(ox) || !std::isfinite(oy)) {
        if (why) *why = "a view box too small or too far out to draw";
        return {};
    }
    // A pixel's column or row of a drawing position: clamped in floating point, where a
    // shape far outside or a NaN cannot overflow the conversion.
    auto cell = [pixels](float v) {
        if (!(v > 0)) return 0;
        return v >= static_cast<float>(pixels) ? pixels : static_cast<int>(v);
    };
    // The icon is drawn before the first frame: a bound on the edges bounds that work.
    int edges = 0;

    // Premultiplied red, green, blue, alpha of each pixel; 4 x 4 samples a pixel.
    constexpr int kSamples = 4;
    constexpr float kAll = kSamples * kSamples;
    std::vector<std::array<float, 4>> acc(static_cast<size_t>(pixels) * pixels, {0, 0, 0, 0});
    auto over = [&](std::array<float, 4>& d, const Paint& p, float a) {
        d = {p.r * a + d[0] * (1 - a), p.g * a + d[1] * (1 - a), p.b * a + d[2] * (1 - a),
             a + d[3] * (1 - a)};
    };
    // The bottom entry is the default style and is never popped, so back() stays valid even after
    // a surplus </g>.
    std::vector<Style> styles{Style{}};
    // An empty root is still a drawing: the result is transparent pixels, not the empty vector
    // that means failure.
    if (tag.selfClosing) return std::vector<uint32_t>(acc.size(), 0);
    while (nextTag(svg, at, tag)) {
        if (tag.closing) {
            if (tag.name == "svg") break;
            if (tag.name == "g" && styles.size() > 1) styles.pop_back();
            continue;
        }
        const Style style = styled(tag, styles.back());
        if (tag.name == "g") {
            // A self-closing group has no </g> to pop it, so its style would leak to the tags
            // after it.
            if (!tag.selfClosing) styles.push_back(style);
            continue;
        }
        const std::optional<Shape> shape = shapeOf(tag);
        if (!shape) continue;
        edges += shape->kind == Shape::Polygon ? static_cast<int>(shape->points.size() / 2) : 4;
        if (edges > kMaxEdges) {
            if (why) *why = "more than " + std::to_string(kMaxEdges) + " edges to draw";
            return {};
        }
        // A stroke is centred on the outline, so half of it lies outside and the bounds grow by
        // that much before they are scaled.
        const float half = style.stroke.none ? 0 : style.strokeWidth / 2;
        const int x0 = cell(std::floor((shape->minX - half) * k + ox));
        const int y0 = cell(std::floor((shape->minY - half) * k + oy));
        const int x1 = cell(std::ceil((shape->maxX + half) * k + ox));
        const int y1 = cell(std::ceil((shape->maxY + half) * k + oy));
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                int filled = 0, stroked = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        // The inverse of the k, ox, oy mapping, taken at the middle of each
                        // sub-cell: 0.125, 0.375, 0.625 and 0.875 into the pixel.
                        const float fx = (static_cast<float>(px) +
                                          (static_cast<float>(sx) + 0.5f) / kSamples - ox) /
                                         k;
                        const float fy = (static_cast<float>(py) +
                                          (static_cast<float>(sy) + 0.5f) / kSamples - oy) /
                                         k;
                        const float d = shape->distance(fx, fy);
                        filled += d <= 0 ? 1 : 0;
                        stroked += std::abs(d) <= half ? 1 : 0;
                    }
                auto& dst = acc[static_cast<size_t>(py) * pixels + px];
                // The fill goes first so that the stroke covers its edge. Coverage becomes
                // opacity: 4 of 16 samples give 0.25.
                if (!style.fill.none && filled)
                    over(dst, style.fill, static_cast<float>(filled) / kAll);
                if (!style.stroke.none && stroked)
                    over(dst, style.stroke, static_cast<float>(stroked) / kAll);
            }
    }
    std::vector<uint32_t> out(acc.size());
    for (size_t i = 0; i < acc.size(); ++i) {
        const auto& [r, g, b, a] = acc[i];
        auto byte = [&](float v) {
            return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        };
        // Back to straight alpha, with zero tested first because it is the divisor. White at half
        // coverage is held as 0.5 in all four channels and comes out as 0x80ffffff.
        out[i] = a <= 0 ? 0 : byte(a) << 24 | byte(r / a) << 16 | byte(g / a) << 8 | byte(b / a);
    }
    return out;
}

} // namespace sdl
