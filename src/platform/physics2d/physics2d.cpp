#include "physics2d.h"

#include "../engine/core.h"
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

// How far around a move the list of areas near a body reaches: a walk's next frames that
// stay within it look at that list instead of the grid.
constexpr double kReach = 12;

struct D2 {
    double x = 0, y = 0;
};

// A trigger's shape around its centre: a box (half extents) or a circle (radius).
struct Shape {
    bool circle;
    D2 half;
    double radius;
    double extentX() const { return circle ? radius : half.x; }
    double extentY() const { return circle ? radius : half.y; }
};

std::optional<Shape> shapeOf(Component* c, bool* body) {
    if (auto* b = engine::componentAs<BoxTrigger>(c)) {
        *body = b->body;
        return Shape{false, {std::fabs(b->size.x) * 0.5, std::fabs(b->size.y) * 0.5}, 0};
    }
    if (auto* r = engine::componentAs<CircleTrigger>(c)) {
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

// Point s + t d inside the open box |x| < h.x, |y| < h.y. Always inlined, as signedDistance
// is: every judged pair calls them, and a call costs more than their arithmetic.
[[gnu::always_inline]] inline Span slab(D2 s, D2 d, D2 h) {
    Span r{-kInf, kInf};
    // One axis: false where the point never is inside along it.
    auto axis = [&r](double sv, double dv, double hv) {
        if (dv == 0) return std::fabs(sv) < hv;
        double t1 = (-hv - sv) / dv, t2 = (hv - sv) / dv;
        if (t1 > t2) std::swap(t1, t2);
        r.lo = std::max(r.lo, t1);
        r.hi = std::min(r.hi, t2);
        return true;
    };
    if (!axis(s.x, d.x, h.x) || !axis(s.y, d.y, h.y)) return {};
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

// How much the clear box keeps away from every edge: far above the rounding of the sweep's
// arithmetic.
constexpr double kMargin = 1e-2;

Shape shapeOf(double halfX, double halfY, bool circle) {
    return circle ? Shape{true, {}, halfX} : Shape{false, {halfX, halfY}, 0};
}

// Signed distance of the offset s from the sum's border, negative inside.
[[gnu::always_inline]] inline double signedDistance(const Sum& m, D2 s) {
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
        // A corner the move stays farther from than its radius along an axis (a unit to
        // spare, far above the rounding of the parameters) is not entered: the line meets
        // its disc, if at all, beyond the move's ends, and the span would be turned down.
        // Most moves pass between the corners' rows, and are told apart before the columns.
        const double y0 = std::min(s.y, s.y + d.y) - r - 1, y1 = std::max(s.y, s.y + d.y) + r + 1;
        const bool below = -h.y > y0 && -h.y<y1, above = h.y> y0 && h.y < y1;
        if (below || above) {
            const double x0 = std::min(s.x, s.x + d.x) - r - 1;
            const double x1 = std::max(s.x, s.x + d.x) + r + 1;
            for (double cx : {-h.x, h.x}) {
                if (!(cx > x0 && cx < x1)) continue;
                if (below) take(disc(s, d, {cx, -h.y}, r));
                if (above) take(disc(s, d, {cx, h.y}, r));
            }
        }
    }
    if (best == kInf) return std::nullopt;
    return best;
}

void deliver(GameObject& to, GameObject& about) {
    // The scripts it has now: one that hears the begin may add more (components are never
    // removed, so the first n stay where they are).
    const size_t n = to.components().size();
    for (size_t i = 0; i < n; ++i)
        if (auto* s = engine::componentAs<engine::Script>(to.components()[i].get());
            s && s->enabled)
            s->onBeginTouch(about);
}

} // namespace

PhysicsWorld::PhysicsWorld(engine::Core& engine) : engine_(engine) {
}

size_t PhysicsWorld::touchingCount() const {
    size_t n = 0;
    for (const std::vector<uint32_t>& t : touching_)
        n += t.size();
    return n;
}

void PhysicsWorld::clear() {
    touching_.clear();
    bodies_.clear();
    areas_.clear();
    roles_.clear();
    bodyRange_.clear();
    cellStart_.clear();
    nearby_.clear();
    cachedScene_ = nullptr;
}

// Triggers come from the scene file, so they are gathered once per scene (and again when
// the scene gains objects or an area moves), into a grid that a move looks up instead of
// testing every area of the board.
void PhysicsWorld::regather(const engine::Scene& scene) {
    bodies_.clear();
    areas_.clear();
    roles_.clear();
    roleBase_ = 0;
    if (!scene.objects().empty()) {
        uint64_t lo = ~0ULL, hi = 0;
        for (auto& o : scene.objects())
            lo = std::min(lo, o->id()), hi = std::max(hi, o->id());
        roleBase_ = lo;
        roles_.assign(static_cast<size_t>(hi - lo + 1), kNothing);
        bodyRange_.assign(roles_.size(), {});
    }
    size_t order = 0;
    for (auto& o : scene.objects()) {
        for (auto& c : o->components()) {
            bool body = false;
            if (const std::optional<Shape> shape = shapeOf(c.get(), &body)) {
                const Vec3 p = o->position();
                Trigger t{c.get(),          o,   body, ++order, shape->circle, shape->extentX(),
                          shape->extentY(), p.x, p.y};
                const size_t id = static_cast<size_t>(o->id() - roleBase_);
                if (body && !(roles_[id] & kBody))
                    bodyRange_[id].first = static_cast<uint32_t>(bodies_.size());
                roles_[id] |= body ? kBody : kArea;
                if (body) {
                    bodies_.push_back(t);
                    bodyRange_[id].end = static_cast<uint32_t>(bodies_.size());
                } else
                    areas_.push_back(t);
            }
        }
    }
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (const Trigger& a : areas_) {
        x0 = std::min(x0, a.x - a.halfX), x1 = std::max(x1, a.x + a.halfX);
        y0 = std::min(y0, a.y - a.halfY), y1 = std::max(y1, a.y + a.halfY);
    }
    cellStart_.clear(), cellAreas_.clear(), large_.clear();
    reachX_ = reachY_ = 0;
    gridW_ = gridH_ = 0;
    if (!areas_.empty() && std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) &&
        std::isfinite(y1)) {
        cell_ = std::max({48.0, (x1 - x0) / 64, (y1 - y0) / 64});
        gridX0_ = x0 - cell_, gridY0_ = y0 - cell_;
        gridW_ = static_cast<int>((x1 - gridX0_) / cell_) + 2;
        gridH_ = static_cast<int>((y1 - gridY0_) / cell_) + 2;
        const size_t cells = static_cast<size_t>(gridW_) * gridH_;
        auto cellOf = [&](const Trigger& a) {
            return static_cast<size_t>(cellY(a.y)) * gridW_ + cellX(a.x);
        };
        auto large = [&](const Trigger& a) { return a.halfX > cell_ || a.halfY > cell_; };
        cellStart_.assign(cells + 1, 0);
        for (const Trigger& a : areas_) {
            if (large(a)) continue;
            ++cellStart_[cellOf(a) + 1];
            // With a unit to spare, and one more for the rounding of the reach.
            reachX_ = std::max(reachX_, a.halfX + 2), reachY_ = std::max(reachY_, a.halfY + 2);
        }
        for (size_t c = 0; c < cells; ++c)
            cellStart_[c + 1] += cellStart_[c];
        cellAreas_.resize(cellStart_[cells]);
        std::vector<uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
        for (uint32_t i = 0; i < areas_.size(); ++i) {
            const Trigger& a = areas_[i];
            const Reach r{a.x - a.halfX - 1, a.x + a.halfX + 1, a.y - a.halfY - 1,
                          a.y + a.halfY + 1, i};
            if (large(a))
                large_.push_back(r);
            else
                cellAreas_[next[cellOf(a)]++] = r;
        }
    }
    shapeNear_.clear();
    shapeSpan_.clear();
    bodyShape_.clear();
    std::vector<const Trigger*> shapes; // a body of each shape in shapeNear_
    for (const Trigger& b : bodies_) {
        size_t s = 0;
        while (s < shapes.size() && !(shapes[s]->circle == b.circle &&
                                      shapes[s]->halfX == b.halfX && shapes[s]->halfY == b.halfY))
            ++s;
        if (s == shapes.size()) {
            shapes.push_back(&b);
            std::vector<NearArea>& measures = shapeNear_.emplace_back();
            measures.reserve(areas_.size());
            double widest = 0;
            for (uint32_t i = 0; i < areas_.size(); ++i) {
                measures.push_back(nearArea(b, i));
                widest = std::max({widest, measures.back().outX, measures.back().outY});
            }
            shapeSpan_.push_back(2 * widest);
        }
        bodyShape_.push_back(static_cast<uint32_t>(s));
    }
    nearby_.assign(bodies_.size(), Nearby{});
    stamp_.assign(areas_.size(), 0);
    touching_.assign(bodies_.size(), {}); // area numbers change with a new gathering
    stampNow_ = 0;
    cachedScene_ = &scene;
    cachedObjects_ = scene.objects().size();
}

int PhysicsWorld::cellX(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - gridX0_) / cell_)), 0, gridW_ - 1);
}
int PhysicsWorld::cellY(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - gridY0_) / cell_)), 0, gridH_ - 1);
}

inline void PhysicsWorld::gather(const engine::Scene& scene) {
    if (cachedScene_ != &scene || cachedObjects_ != scene.objects().size()) regather(scene);
}

void PhysicsWorld::moved(GameObject& object, Vec3 from, Vec3 to, engine::Motion how) {
    engine::Scene* scene = engine_.scene();
    if (!scene || &object.scene() != scene) return;
    gather(*scene);
    const uint8_t role = roleOf(object);
    if (role & kArea) {
        // An area moved: gather again before the next move looks it up.
        cachedScene_ = nullptr;
        return;
    }
    // A walk's own contacts were swept when it started.
    if (!(role & kBody) || how == engine::Motion::Walked || !object.showing()) return;

    // Collected for the whole call, then delivered: the scripts that hear a begin may move,
    // hide or switch off anything, including this object.
    Begins begins;
    const bool placed = how == engine::Motion::Placed;
    sweep(bodiesOf(object), placed ? to : from, to, placed, begins);
    // A placement only teaches the bookkeeping where the body is now.
    if (placed) return;
    for (const Begin& b : begins) {
        if (engine_.scene() != scene) return; // a script ended the scene
        deliver(object, b.other->owner());
        deliver(b.other->owner(), object);
    }
}

bool PhysicsWorld::follows(const GameObject& object) {
    engine::Scene* scene = engine_.scene();
    if (!scene || &object.scene() != scene) return true; // moved() tells
    gather(*scene);
    return roleOf(object) != kNothing;
}

void PhysicsWorld::sweep(BodyRange bodies, Vec3 from, Vec3 to, bool placed, Begins& out,
                         bool askClear) {
    out.clear();
    for (size_t k = bodies.first; k < bodies.end; ++k)
        if (bodies_[k].component->enabled && !(askClear && staysClear(bodies_[k], from, to)))
            bodyMoved(bodies_[k], from, to, out);
    if (!placed) sortBegins(out);
}

void PhysicsWorld::sortBegins(Begins& out) {
    // A move begins a few at most: a stable insertion in place, where the library's stable
    // sort would take a buffer from the heap.
    for (size_t i = 1; i < out.size(); ++i) {
        const Begin b = out[i];
        size_t k = i;
        for (; k > 0; --k) {
            const Begin& a = out[k - 1];
            if (!(a.t != b.t ? b.t < a.t : b.order < a.order)) break;
            out[k] = a;
        }
        out[k] = b;
    }
}

void PhysicsWorld::planWalk(GameObject& object, const std::vector<Vec3>& points,
                            const std::vector<double>& progress, engine::WalkContacts& walk) {
    engine::Scene* scene = engine_.scene();
    if (!scene || &object.scene() != scene) return;
    gather(*scene);
    if (!(roleOf(object) & kBody) || !object.showing()) return;
    const BodyRange bodies = bodiesOf(object);
    // A piece that every body passes inside the box where its way is clear (staysClear) begins
    // nothing, and is passed over here without the sweep. Whether the areas a body holds there
    // are all in play is asked once, at the walk's start: nothing switches on, off or hides
    // while a walk is planned, and after a swept piece every body holds only areas in play (a
    // swept body took them in play, one passed over was just found clear).
    // Where every body's way is clear: the meet of their clear boxes (an empty one where a
    // body holds an area no longer in play), worked out again after each swept piece.
    double cx0 = -kInf, cx1 = kInf, cy0 = -kInf, cy1 = kInf;
    auto noteClear = [&](bool askInPlay) {
        cx0 = -kInf, cx1 = kInf, cy0 = -kInf, cy1 = kInf;
        for (size_t k = bodies.first; k < bodies.end; ++k) {
            const Nearby& near = nearby_[k];
            if (!bodies_[k].component->enabled) continue;
            if (askInPlay && !holdsInPlay(near)) {
                cx0 = 1, cx1 = 0;
                continue;
            }
            cx0 = std::max(cx0, near.clearX0), cx1 = std::min(cx1, near.clearX1);
            cy0 = std::max(cy0, near.clearY0), cy1 = std::min(cy1, near.clearY1);
        }
    };
    auto clearAt = [&](Vec3 p) { return p.x >= cx0 && p.x <= cx1 && p.y >= cy0 && p.y <= cy1; };
    noteClear(true);
    const Vec3 start = object.position();
    bool fromClear = clearAt(start);
    bool gathered = false;
    const bool lone = bodies.end - bodies.first == 1;
    walk.begins.reserve(16);
    // The polyline cut into the pieces swept as a step would be, the pieces that go on along
    // one straight line as one (a convex area is met once on a line however it is cut). A
    // begin's progress is where on its piece it lies; the walker is heard at the next point
    // after it.
    const size_t n = points.size();
    const Vec3* from = &start;
    for (size_t j = 0; j < n; ++j) {
        if (points[j] == *from) continue; // no move, as a step of no length is none
        const size_t first = j;
        double px = points[j].x, py = points[j].y;
        const double dx = px - from->x, dy = py - from->y;
        if (points[j].z == from->z) {
            while (j + 1 < n && points[j + 1].z == from->z) {
                const double qx = points[j + 1].x, qy = points[j + 1].y;
                const double ex = qx - px, ey = qy - py;
                if (dx * ey - dy * ex != 0 || dx * ex + dy * ey <= 0) break;
                px = qx, py = qy;
                ++j;
            }
        }
        const Vec3& to = points[j];
        if (fromClear && clearAt(to)) {
            from = &to;
            continue;
        }
        // The areas near the rest of the walk, gathered once for every body at its first
        // piece that is not clear: each later piece inside the region looks at that list.
        if (!gathered) {
            gathered = true;
            gatherWalk(bodies, *from, points, first);
        }
        const double p0 = first ? progress[first - 1] : 0, p1 = progress[j];
        // A lone body's way was just found not clear: it is not asked again.
        sweep(bodies, *from, to, false, piece_, !lone);
        noteClear(false);
        size_t reached = first;
        for (const Begin& b : piece_) {
            const double at = p0 + b.t * (p1 - p0);
            while (reached < j && progress[reached] < at)
                ++reached;
            walk.begins.push_back({at, progress[reached], b.body, b.other});
        }
        from = &to;
        fromClear = clearAt(to);
    }
}

// The region round the walk from `from` through points[first] to its end, the walk's bounds
// taken with each body's extents and a unit to spare.
void PhysicsWorld::gatherWalk(BodyRange bodies, Vec3 from, const std::vector<Vec3>& points,
                              size_t first) {
    // Each bound kept where the coordinate does not pass it (the order a single min or max
    // instruction takes).
    float fx0 = from.x, fy0 = from.y, fx1 = from.x, fy1 = from.y;
    for (size_t j = first; j < points.size(); ++j) {
        const float x = points[j].x, y = points[j].y;
        fx0 = fx0 < x ? fx0 : x, fy0 = fy0 < y ? fy0 : y;
        fx1 = fx1 > x ? fx1 : x, fy1 = fy1 > y ? fy1 : y;
    }
    const double x0 = fx0, y0 = fy0, x1 = fx1, y1 = fy1;
    for (size_t k = bodies.first; k < bodies.end; ++k) {
        const Trigger& b = bodies_[k];
        const double m = 2 * kEdge + 1;
        gatherNearby(k, x0 - b.halfX - m, y0 - b.halfY - m, x1 + b.halfX + m, y1 + b.halfY + m);
    }
}

void PhysicsWorld::walked(GameObject& object, engine::WalkContacts& walk, double progress) {
    const engine::Scene* scene = engine_.scene();
    if (!scene || &object.scene() != scene) return;
    while (walk.next < walk.begins.size() && walk.begins[walk.next].at <= progress) {
        const engine::WalkContacts::Begin& b = walk.begins[walk.next++];
        if (engine_.scene() != scene) return; // a script ended the scene
        GameObject& body = b.body->owner();
        GameObject& area = b.area->owner();
        if (!b.body->enabled || !b.area->enabled || !body.showing() || !area.showing()) continue;
        deliver(body, area);
        deliver(area, body);
    }
}

void PhysicsWorld::nextStamp() {
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampNow_ = 1;
    }
}

// The measures of the pair of the body and area i.
PhysicsWorld::NearArea PhysicsWorld::nearArea(const Trigger& body, uint32_t i) const {
    const Shape bodyShape = shapeOf(body.halfX, body.halfY, body.circle);
    const double bx = body.halfX, by = body.halfY, bodyRadius = body.circle ? body.halfX : 0;
    const Trigger& a = areas_[i];
    const Sum sum = sumOf(bodyShape, shapeOf(a.halfX, a.halfY, a.circle));
    // The sum as the clear box takes it: a box, rounded by the radii.
    const double r = bodyRadius + (a.circle ? a.halfX : 0);
    const double hx = (body.circle ? 0 : bx) + (a.circle ? 0 : a.halfX);
    const double hy = (body.circle ? 0 : by) + (a.circle ? 0 : a.halfY);
    const double reachX = bodyShape.extentX() + a.halfX + 2 * kEdge;
    const double reachY = bodyShape.extentY() + a.halfY + 2 * kEdge;
    const double outX = hx + r + kMargin, outY = hy + r + kMargin;
    return NearArea{i,
                    a.x,
                    a.y,
                    a.x - reachX,
                    a.x + reachX,
                    a.y - reachY,
                    a.y + reachY,
                    sum.half.x,
                    sum.half.y,
                    sum.radius,
                    outX,
                    outY,
                    a.x - outX,
                    a.x + outX,
                    a.y - outY,
                    a.y + outY,
                    hx + r - kMargin,
                    hy - kMargin,
                    hx - kMargin,
                    hy + r - kMargin};
}

// The areas that reach into the region round a move (with kReach to spare), each once, for
// the body's next moves inside it.
void PhysicsWorld::gatherNearby(size_t body, double x0, double y0, double x1, double y1) {
    Nearby& near = nearby_[body];
    near.x0 = x0 - kReach, near.y0 = y0 - kReach;
    near.x1 = x1 + kReach, near.y1 = y1 + kReach;
    near.areas.clear();
    if (cellStart_.empty()) return;
    // Only the areas that reach into the region.
    const NearArea* measures = shapeNear_[bodyShape_[body]].data();
    auto take = [&near, measures](const Reach& r) {
        if (r.x1 >= near.x0 && r.x0 <= near.x1 && r.y1 >= near.y0 && r.y0 <= near.y1)
            near.areas.push_back(measures + r.area);
    };
    // A small area that reaches into the region has its centre within its reach of it.
    const int cx0 = cellX(near.x0 - reachX_), cx1 = cellX(near.x1 + reachX_);
    const int cy0 = cellY(near.y0 - reachY_), cy1 = cellY(near.y1 + reachY_);
    for (int cy = cy0; cy <= cy1; ++cy) {
        const size_t row = static_cast<size_t>(cy) * gridW_;
        for (size_t k = cellStart_[row + cx0]; k < cellStart_[row + cx1 + 1]; ++k)
            take(cellAreas_[k]);
    }
    for (const Reach& r : large_)
        take(r);
}

// One pass over the areas near the body: each one's pair is judged for the move, and then
// bounds the box around where the body ends up (`to`) in which its way is clear: a box that
// meets no area it does not touch (with a margin) and stays inside every area it touches, so
// that a move from anywhere in it to anywhere in it (a box holds the line between two of its
// points) begins nothing and leaves nothing. The area's shape is taken whole for the box,
// shown or not, so that one shown later is not missed.
void PhysicsWorld::bodyMoved(const Trigger& body, Vec3 from, Vec3 to, Begins& out) {
    const size_t k = static_cast<size_t>(&body - bodies_.data());
    std::vector<uint32_t>& touching = touching_[k];
    const D2 d{double(to.x) - from.x, double(to.y) - from.y};

    // The areas near the swept body, each looked at once. The list is kept for the body and
    // serves every move that stays inside the region it was made for: a walk's next frames.
    nextStamp();
    const double m = 2 * kEdge + 1;
    const double rx0 = std::min(from.x, to.x) - body.halfX - m;
    const double rx1 = std::max(from.x, to.x) + body.halfX + m;
    const double ry0 = std::min(from.y, to.y) - body.halfY - m;
    const double ry1 = std::max(from.y, to.y) + body.halfY + m;
    Nearby& near = nearby_[k];
    if (!(rx0 >= near.x0 && rx1 <= near.x1 && ry0 >= near.y0 && ry1 <= near.y1))
        gatherNearby(k, rx0, ry0, rx1, ry1);

    // The move's box, taken once.
    const double fx = from.x, fy = from.y, tx = to.x, ty = to.y;
    const double lowX = std::min(fx, tx), highX = std::max(fx, tx);
    const double lowY = std::min(fy, ty), highY = std::max(fy, ty);
    // The areas beyond the nearby list reach nowhere into the list's region, and the clear
    // box stays within a span of the move: an area whose box round the sum is beyond it can
    // neither be entered nor cut the clear box, and is passed over with one test.
    const double span = shapeSpan_[bodyShape_[k]];
    double x0 = std::max(near.x0 + body.halfX, lowX - span);
    double x1 = std::min(near.x1 - body.halfX, highX + span);
    double y0 = std::max(near.y0 + body.halfY, lowY - span);
    double y1 = std::min(near.y1 - body.halfY, highY + span);
    const double spanX0 = x0, spanX1 = x1, spanY0 = y0, spanY1 = y1;
    const bool alongX = std::fabs(float(d.x)) >= std::fabs(float(d.y));
    bool onEdge = false; // the box is empty: every move is judged until it is clear of the edge
    near.heldCount = 0;
    for (const NearArea* nearArea : near.areas) {
        const NearArea& n = *nearArea;
        if (n.outX1 < spanX0 || n.outX0 > spanX1 || n.outY1 < spanY0 || n.outY0 > spanY1) continue;
        const uint32_t i = n.index;
        const D2 e{tx - n.x, ty - n.y};
        bool touchingNow = false;
        // Far from the whole move: neither touching before nor after, nothing entered. A
        // pair recorded earlier is dropped below, with the areas not visited.
        if (!(lowX > n.reachX1 || highX < n.reachX0 || lowY > n.reachY1 || highY < n.reachY0)) {
            const D2 s{fx - n.x, fy - n.y};
            const Trigger& t = areas_[i];
            stamp_[i] = stampNow_;
            // Looked for in the judged pairs only: a search set up for every area near the
            // move costs more than the few judged ones need.
            size_t slot = 0;
            while (slot < touching.size() && touching[slot] != i)
                ++slot;
            const bool wasRecorded = slot < touching.size();
            auto forget = [&touching, slot] { touching.erase(touching.begin() + slot); };
            if (!t.component->enabled || !t.object->showing()) {
                if (wasRecorded) forget();
            } else {
                const Sum sum{{n.sumX, n.sumY}, n.sumRadius};
                const bool wasTouching =
                    wasRecorded ? signedDistance(sum, s) < kEdge : signedDistance(sum, s) < -kEdge;
                touchingNow = signedDistance(sum, e) < 0;
                if (!wasTouching) {
                    // Entered somewhere on the way, even if already out again at the end.
                    std::optional<double> at = entry(sum, s, d);
                    if (!at && touchingNow) at = 1;
                    if (at) out.push_back({*at, t.order, body.component, t.component});
                }
                if (touchingNow && !wasRecorded)
                    touching.push_back(i);
                else if (!touchingNow && wasRecorded)
                    forget();
            }
        }
        if (onEdge) continue;
        const double gapX = std::fabs(e.x) - n.outX, gapY = std::fabs(e.y) - n.outY;
        // What the body touches after the move overlaps it, so is within that box.
        if (!(gapX > 0 || gapY > 0)) {
            // Inside the rounded box: the box widened by the radius along the way it moves,
            // else across it.
            double ix = alongX ? n.wideX : n.narrowX, iy = alongX ? n.narrowY : n.wideY;
            if (!(std::fabs(e.x) < ix && std::fabs(e.y) < iy))
                ix = alongX ? n.narrowX : n.wideX, iy = alongX ? n.wideY : n.narrowY;
            if (!touchingNow || !(std::fabs(e.x) < ix && std::fabs(e.y) < iy) ||
                near.heldCount == near.held.size()) {
                x0 = 1, x1 = 0, onEdge = true;
                continue;
            }
            near.held[near.heldCount++] = i;
            x0 = std::max(x0, n.x - ix), x1 = std::min(x1, n.x + ix);
            y0 = std::max(y0, n.y - iy), y1 = std::min(y1, n.y + iy);
            continue;
        }
        // Outside the box around the rounded box, cut off on the side of the wider gap.
        if (gapX >= gapY) {
            if (e.x > 0)
                x0 = std::max(x0, n.outX1);
            else
                x1 = std::min(x1, n.outX0);
        } else {
            if (e.y > 0)
                y0 = std::max(y0, n.outY1);
            else
                y1 = std::min(y1, n.outY0);
        }
    }
    // A pair recorded as touching whose area was not near this move has been left.
    std::erase_if(touching, [&](uint32_t area) { return stamp_[area] != stampNow_; });
    near.clearX0 = x0, near.clearX1 = x1, near.clearY0 = y0, near.clearY1 = y1;
}

bool PhysicsWorld::holdsInPlay(const Nearby& near) const {
    for (uint32_t k = 0; k < near.heldCount; ++k) {
        const Trigger& a = areas_[near.held[k]];
        if (!a.component->enabled || !a.object->showing()) return false;
    }
    return true;
}

bool PhysicsWorld::staysClear(const Trigger& body, Vec3 from, Vec3 to) const {
    const Nearby& near = nearby_[static_cast<size_t>(&body - bodies_.data())];
    // An area it touches that was switched off or hidden since is left on the next move.
    return insideClear(near, from) && insideClear(near, to) && holdsInPlay(near);
}

} // namespace physics2d
