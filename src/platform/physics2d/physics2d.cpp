#include "physics2d.h"

#include "../engine/engine.h"
#include "../engine/scene.h"
#include "../engine/script.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace physics2d {

using engine::Component;
using engine::GameObject;
using engine::Vec3;

namespace {

// How far inside an area a body must already be to count as touching it when no contact
// was recorded, and how far outside it may be while a recorded contact still holds. Keeps
// a body that stops exactly on an edge from missing its entry or entering twice when the
// next move starts from a position rounded the other way.
constexpr double kEdge = 1e-3;

struct D2 {
    double x = 0, y = 0;
};

// A trigger's shape around its centre: a box (half extents) or a circle (radius).
struct Shape {
    bool circle;
    D2 half;
    double radius;
};

std::optional<Shape> shapeOf(const Component& c, bool* body) {
    if (auto* b = dynamic_cast<const BoxTrigger*>(&c)) {
        *body = b->body;
        return Shape{false, {std::fabs(b->size.x) * 0.5, std::fabs(b->size.y) * 0.5}, 0};
    }
    if (auto* r = dynamic_cast<const CircleTrigger*>(&c)) {
        *body = r->body;
        return Shape{true, {}, std::fabs(double(r->radius))};
    }
    return std::nullopt;
}

// The open interval of the line parameter over which a moving point is inside an area.
struct Span {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool empty() const { return !(lo < hi); }
};
constexpr double kInf = std::numeric_limits<double>::infinity();

// Point s + t d inside the open box |x| < h.x, |y| < h.y.
Span slab(D2 s, D2 d, D2 h) {
    Span r{-kInf, kInf};
    const double sv[2] = {s.x, s.y}, dv[2] = {d.x, d.y}, hv[2] = {h.x, h.y};
    for (int a = 0; a < 2; ++a) {
        if (dv[a] == 0) {
            if (!(std::fabs(sv[a]) < hv[a])) return {};
            continue;
        }
        double t1 = (-hv[a] - sv[a]) / dv[a], t2 = (hv[a] - sv[a]) / dv[a];
        if (t1 > t2) std::swap(t1, t2);
        r.lo = std::max(r.lo, t1);
        r.hi = std::min(r.hi, t2);
    }
    return r;
}

// Point s + t d inside the open disc |x - c| < radius.
Span disc(D2 s, D2 d, D2 c, double radius) {
    s = {s.x - c.x, s.y - c.y};
    const double a = d.x * d.x + d.y * d.y;
    const double cc = s.x * s.x + s.y * s.y - radius * radius;
    if (a == 0) return cc < 0 ? Span{-kInf, kInf} : Span{};
    const double b = s.x * d.x + s.y * d.y;
    const double disc = b * b - a * cc;
    if (!(disc > 0)) return {};
    const double q = std::sqrt(disc);
    return {(-b - q) / a, (-b + q) / a};
}

// The two shapes overlap exactly when the centre offset lies inside their Minkowski sum:
// a box (box + box), a disc (circle + circle) or a box with rounded corners (box + circle).
struct Sum {
    D2 half;
    double radius;
};

Sum sumOf(const Shape& a, const Shape& b) {
    return {{a.half.x + b.half.x, a.half.y + b.half.y}, a.radius + b.radius};
}

// Signed distance of the offset s from the sum's border, negative inside.
double signedDistance(const Sum& m, D2 s) {
    const double qx = std::fabs(s.x) - m.half.x, qy = std::fabs(s.y) - m.half.y;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - m.radius;
}

// The earliest line parameter at which s + t d is inside the sum, within (lo, hi) spans of
// its parts; nullopt when the line misses it inside [0, 1).
std::optional<double> entry(const Sum& m, D2 s, D2 d) {
    double best = kInf;
    auto take = [&](Span sp) {
        if (sp.empty() || !(sp.lo < 1) || !(sp.hi > 0)) return;
        best = std::min(best, std::max(sp.lo, 0.0));
    };
    const D2 h = m.half;
    const double r = m.radius;
    if (r == 0) {
        take(slab(s, d, h));
    } else {
        take(slab(s, d, {h.x + r, h.y}));
        take(slab(s, d, {h.x, h.y + r}));
        for (double cx : {-h.x, h.x})
            for (double cy : {-h.y, h.y})
                take(disc(s, d, {cx, cy}, r));
    }
    if (best == kInf) return std::nullopt;
    return best;
}

struct Begin {
    double t;
    size_t order; // scene order of the other trigger
    GameObject* other;
};

void deliver(GameObject& to, GameObject& about) {
    for (engine::Script* s : to.getAll<engine::Script>()) // a copy: scripts may add more
        if (s->enabled) s->onBeginTouch(about);
}

} // namespace

PhysicsWorld::PhysicsWorld(engine::Engine& engine) : engine_(engine) {
}

void PhysicsWorld::clear() {
    touching_.clear();
}

void PhysicsWorld::moved(GameObject& object, Vec3 from, Vec3 to) {
    engine::Scene* scene = engine_.scene();
    if (!scene || &object.scene() != scene || !object.showing()) return;

    // Collected for the whole call, then delivered: the scripts that hear a begin may move,
    // hide or switch off anything, including this object.
    std::vector<Begin> begins;
    for (auto& bodyComponent : object.components()) {
        bool isBody = false;
        const Component* bodyTrigger = bodyComponent.get();
        const std::optional<Shape> bodyShape = shapeOf(*bodyTrigger, &isBody);
        if (!bodyShape || !isBody || !bodyTrigger->enabled) continue;

        const D2 d{double(to.x) - from.x, double(to.y) - from.y};
        size_t order = 0;
        for (auto& o : scene->objects()) {
            GameObject& other = *o;
            for (auto& c : other.components()) {
                bool otherBody = false;
                const std::optional<Shape> shape = shapeOf(*c, &otherBody);
                if (!shape) continue;
                ++order;
                if (&other == &object || otherBody) continue;
                const auto key =
                    std::make_pair(bodyTrigger, static_cast<const Component*>(c.get()));
                const auto it = touching_.find(key);
                if (!c->enabled || !other.showing()) {
                    if (it != touching_.end()) touching_.erase(it);
                    continue;
                }
                const Vec3 centre = other.position();
                const Sum sum = sumOf(*bodyShape, *shape);
                const D2 s{double(from.x) - centre.x, double(from.y) - centre.y};
                const D2 e{double(to.x) - centre.x, double(to.y) - centre.y};
                const bool wasTouching = it != touching_.end() ? signedDistance(sum, s) < kEdge
                                                               : signedDistance(sum, s) < -kEdge;
                const bool touchingNow = signedDistance(sum, e) < 0;
                if (!wasTouching) {
                    // Entered somewhere on the way, even if already out again at the end.
                    std::optional<double> t = entry(sum, s, d);
                    if (!t && touchingNow) t = 1;
                    if (t) begins.push_back({*t, order, &other});
                }
                if (touchingNow && it == touching_.end())
                    touching_.insert(key);
                else if (!touchingNow && it != touching_.end())
                    touching_.erase(it);
            }
        }
    }
    if (begins.empty()) return;

    std::stable_sort(begins.begin(), begins.end(), [](const Begin& a, const Begin& b) {
        return a.t != b.t ? a.t < b.t : a.order < b.order;
    });
    for (const Begin& b : begins) {
        if (engine_.scene() != scene) return; // a script ended the scene
        deliver(object, *b.other);
        deliver(*b.other, object);
    }
}

} // namespace physics2d
