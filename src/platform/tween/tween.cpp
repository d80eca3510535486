#include "tween.h"

#include "../engine/core.h"

#include "../engine/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tween {

using engine::GameObject;
using engine::Vec3;

// ---- the request table ---------------------------------------------------------------------

Hashtable Hashtable::fromList(std::vector<Value> list) {
    Hashtable h;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        // A non-string key takes its value with it, so the pairs after it keep their places.
        if (auto* key = std::get_if<std::string>(&list[i]))
            h.entries_.emplace_back(std::move(*key), std::move(list[i + 1]));
    }
    return h;
}

const Value* Hashtable::find(std::string_view key) const {
    for (auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

Hashtable Hash(std::vector<Value> list) {
    return Hashtable::fromList(std::move(list));
}

// ---- easing --------------------------------------------------------------------------------

float evaluate(Ease ease, float u) {
    if (!(u > 0)) u = 0; // also NaN
    if (u > 1) u = 1;
    switch (ease) {
    case Ease::Linear:
        return u;
    case Ease::EaseInQuad:
        return u * u;
    case Ease::EaseOutQuad:
        return 1 - (1 - u) * (1 - u);
    case Ease::EaseInOutQuad: {
        const float v = -2 * u + 2;
        return u < 0.5f ? 2 * u * u : 1 - v * v / 2;
    }
    case Ease::EaseInCubic:
        return u * u * u;
    case Ease::EaseOutCubic: {
        const float v = 1 - u;
        return 1 - v * v * v;
    }
    case Ease::EaseInOutCubic: {
        const float v = -2 * u + 2;
        return u < 0.5f ? 4 * u * u * u : 1 - v * v * v / 2;
    }
    case Ease::EaseOutExpo:
        return 1 - std::exp2(-10 * u);
    }
    return u;
}

std::optional<Ease> easeByName(std::string_view name) {
    static constexpr std::pair<std::string_view, Ease> names[] = {
        {"linear", Ease::Linear},
        {"easeinquad", Ease::EaseInQuad},
        {"easeoutquad", Ease::EaseOutQuad},
        {"easeinoutquad", Ease::EaseInOutQuad},
        {"easeincubic", Ease::EaseInCubic},
        {"easeoutcubic", Ease::EaseOutCubic},
        {"easeinoutcubic", Ease::EaseInOutCubic},
        {"easeoutexpo", Ease::EaseOutExpo},
    };
    // Scene data written by hand gets the capitals wrong; the names never collide without them.
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == y;
               });
    };
    for (auto& [n, e] : names)
        if (same(name, n)) return e;
    return std::nullopt;
}

// ---- the curve -----------------------------------------------------------------------------

namespace {

constexpr int kSamplesPerSegment = 32; // for the length and the arc-length table
constexpr double kMaxPiece = 5.0;      // world units per setPosition while sweeping
constexpr int kMaxPieces = 4096;       // per tween and step, whatever the coordinates

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double distance(Vec3 a, Vec3 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One segment of a uniform Catmull-Rom curve, p1 to p2, as the cubic's coefficients: the
// same float operations as evaluating it from the four points every time, done once.
struct Segment {
    Vec3 twoB, a, b, c; // 2 p1, p2 - p0, 2 p0 - 5 p1 + 4 p2 - p3, 3 p1 - p0 - 3 p2 + p3

    Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
        auto set = [](float& w, float& x, float& y, float& z, float p, float q, float r, float s) {
            w = 2 * q;
            x = r - p;
            y = 2 * p - 5 * q + 4 * r - s;
            z = 3 * q - p - 3 * r + s;
        };
        set(twoB.x, a.x, b.x, c.x, p0.x, p1.x, p2.x, p3.x);
        set(twoB.y, a.y, b.y, c.y, p0.y, p1.y, p2.y, p3.y);
        set(twoB.z, a.z, b.z, c.z, p0.z, p1.z, p2.z, p3.z);
    }
    // The point at t in [0,1].
    Vec3 at(float t) const {
        const float t2 = t * t, t3 = t2 * t;
        auto axis = [&](float w, float x, float y, float z) {
            return 0.5f * (w + x * t + y * t2 + z * t3);
        };
        return {axis(twoB.x, a.x, b.x, c.x), axis(twoB.y, a.y, b.y, c.y),
                axis(twoB.z, a.z, b.z, c.z)};
    }
};

// One Catmull-Rom curve through the start and every point of a path. The curve parameter
// is mapped by arc length (a sampled table), so the object keeps an even pace from cell to
// cell whatever the spacing of the points; with no length at all it falls back to the
// uniform mapping, segment i over [i/n, (i+1)/n].
class Curve {
public:
    Curve(Vec3 start, const Path& points) {
        const size_t n = points.size();
        const Vec3 beforeLast = n >= 2 ? points[n - 2] : start;
        // Control points: a phantom, the start, the points, a phantom.
        auto ctrl = [&](size_t i) {
            if (i == 0) return start - (points[0] - start);
            if (i == 1) return start;
            if (i < n + 2) return points[i - 2];
            return points[n - 1] + (points[n - 1] - beforeLast);
        };
        segments_.reserve(n);
        for (size_t i = 0; i < n; ++i)
            segments_.emplace_back(ctrl(i), ctrl(i + 1), ctrl(i + 2), ctrl(i + 3));

        arc_.resize(n * kSamplesPerSegment + 1);
        arc_[0] = 0;
        Vec3 prev = start;
        for (size_t k = 1; k < arc_.size(); ++k) {
            const Vec3 p = atUniform(double(k) / double(arc_.size() - 1));
            arc_[k] = arc_[k - 1] + distance(prev, p);
            prev = p;
        }
        firstLeg_ = distance(start, points[0]);
        lastLeg_ = distance(beforeLast, points[n - 1]);
    }

    double length() const { return arc_.back(); }
    // What the duration is measured over: the curve plus its first and last legs again.
    double travel() const { return length() + firstLeg_ + lastLeg_; }

    // The point at curve parameter p in [0,1] (a fraction of the length).
    Vec3 at(double p) {
        p = std::clamp(p, 0.0, 1.0);
        const double total = length();
        if (!(total > 0)) return atUniform(p);
        const double s = p * total;
        // The first sample beyond s. A walk asks for a growing parameter, so the search starts
        // where the last one ended, and gives what a binary search over the table would.
        size_t k = std::min(hint_, arc_.size());
        while (k > 0 && arc_[k - 1] > s)
            --k;
        while (k < arc_.size() && !(arc_[k] > s))
            ++k;
        hint_ = k;
        if (k == arc_.size()) return atUniform(1);
        const double span = arc_[k] - arc_[k - 1]; // arc_[k-1] <= s < arc_[k]
        const double f = span > 0 ? (s - arc_[k - 1]) / span : 0;
        return atUniform((double(k - 1) + f) / double(arc_.size() - 1));
    }

private:
    Vec3 atUniform(double u) const {
        const size_t n = segments_.size();
        const double x = std::clamp(u, 0.0, 1.0) * double(n);
        const size_t i = std::min(size_t(x), n - 1);
        return segments_[i].at(float(x - double(i)));
    }

    std::vector<Segment> segments_;
    std::vector<double> arc_; // length from the start at uniform samples
    double firstLeg_ = 0, lastLeg_ = 0;
    size_t hint_ = 0; // where the last search through arc_ ended
};

const char* typeName(const Value& v) {
    static constexpr const char* names[] = {"an int",     "a float", "a string",
                                            "a position", "a path",  "an object"};
    return names[v.index()];
}

std::optional<float> number(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return float(*i);
    if (auto* f = std::get_if<float>(&v)) return *f;
    return std::nullopt;
}

} // namespace

// ---- the running tweens --------------------------------------------------------------------

struct TweenSystem::Tween {
    GameObject* target = nullptr;
    engine::Scene* scene = nullptr; // the scene the request came from
    uint64_t frame = 0;             // the engine frame of the request
    bool dead = false;              // replaced, finished or cleared: skip and erase

    Vec3 start, point;          // the one-point form
    std::optional<Curve> curve; // the path form
    double travelled = 0;       // the length the progress runs over (for the pieces)
    double duration = 1, elapsed = 0;
    Ease ease = Ease::EaseOutExpo;
    float progress = 0; // as last applied

    std::string onComplete;
    GameObject* completeTarget = nullptr;

    Vec3 positionAt(float p) {
        return curve ? curve->at(std::clamp(p, 0.0f, 1.0f)) : start + (point - start) * p;
    }
};

TweenSystem::TweenSystem(engine::Core& engine) : engine_(engine) {
}
TweenSystem::~TweenSystem() = default;

namespace {

// A move request's table read key by key: a value of the wrong kind or out of range is
// warned about and ignored, as if the key were not there.
struct Request {
    const Hashtable& args;
    engine::Log& log;

    void bad(std::string_view key, const std::string& why) const {
        log.warning("tween: \"" + std::string(key) + "\" " + why + "; ignored");
    }
    void wrongKind(std::string_view key, const Value& v, const char* want) const {
        bad(key, std::string("is ") + typeName(v) + ", not " + want);
    }
    // The destination as a path of finite points.
    const Path* path() const {
        const Value* v = args.find("path");
        if (!v) return nullptr;
        const Path* path = std::get_if<Path>(v);
        if (!path)
            wrongKind("path", *v, "a path");
        else if (path->empty())
            bad("path", "has no points");
        else if (!std::all_of(path->begin(), path->end(), finite))
            bad("path", "has a point that is not a finite number");
        else
            return path;
        return nullptr;
    }
    // The destination as one finite point.
    std::optional<Vec3> position() const {
        const Value* v = args.find("position");
        if (!v) return std::nullopt;
        const Vec3* p = std::get_if<Vec3>(v);
        if (!p)
            wrongKind("position", *v, "a position");
        else if (!finite(*p))
            bad("position", "is not a finite number");
        else
            return *p;
        return std::nullopt;
    }
    // "speed" or "time": a finite number above zero (zero too where `zeroOk`).
    std::optional<double> positive(std::string_view key, bool zeroOk) const {
        const Value* v = args.find(key);
        if (!v) return std::nullopt;
        const std::optional<float> f = number(*v);
        if (!f) {
            wrongKind(key, *v, "a number");
            return std::nullopt;
        }
        if (!std::isfinite(*f) || *f < 0 || (!zeroOk && *f == 0)) {
            bad(key, "must be a finite number above zero");
            return std::nullopt;
        }
        return double(*f);
    }
    std::optional<Ease> ease() const {
        const Value* v = args.find("easetype");
        if (!v) return std::nullopt;
        auto* name = std::get_if<std::string>(v);
        if (!name) {
            wrongKind("easetype", *v, "a name");
            return std::nullopt;
        }
        const std::optional<Ease> e = easeByName(*name);
        if (!e) log.warning("tween: unknown ease type \"" + *name + "\"; using easeOutExpo");
        return e;
    }
    // Moves run once; a request for repeats is honoured as a single run.
    void loopType() const {
        const Value* v = args.find("looptype");
        if (!v) return;
        auto* name = std::get_if<std::string>(v);
        if (!name)
            wrongKind("looptype", *v, "a name");
        else if (*name != "none")
            log.warning("tween: loop type \"" + *name + "\" is not supported; running once");
    }
    std::optional<std::string> onComplete() const {
        const Value* v = args.find("oncomplete");
        if (!v) return std::nullopt;
        if (auto* op = std::get_if<std::string>(v)) return *op;
        wrongKind("oncomplete", *v, "an operation name");
        return std::nullopt;
    }
    GameObject* completeTarget() const {
        const Value* v = args.find("oncompletetarget");
        if (!v) return nullptr;
        auto* obj = std::get_if<GameObject*>(v);
        if (obj && *obj) return *obj;
        bad("oncompletetarget", obj ? "is no object" : "is not an object");
        return nullptr;
    }
};

} // namespace

void TweenSystem::moveTo(GameObject& target, const Hashtable& args) {
    const Request r{args, engine_.log()};
    auto tw = std::make_unique<Tween>();
    tw->target = &target;
    tw->scene = &target.scene();
    tw->frame = engine_.frameCount();
    tw->start = target.position();
    tw->point = tw->start;
    tw->completeTarget = &target;

    // A usable path wins over a position, which is then not even looked at.
    if (const Path* path = r.path()) {
        tw->curve.emplace(tw->start, *path);
        tw->point = path->back();
    } else if (const std::optional<Vec3> p = r.position()) {
        tw->point = *p;
    } else {
        r.log.warning("tween: no usable \"position\" or \"path\"; staying put");
    }
    const double straight = distance(tw->start, tw->point);
    const double travel = tw->curve ? tw->curve->travel() : straight;
    tw->travelled = tw->curve ? tw->curve->length() : straight;

    // Duration: distance over speed, else the time, else one second.
    const std::optional<double> speed = r.positive("speed", false);
    const std::optional<double> time = r.positive("time", true);
    if (speed) {
        tw->duration = travel / *speed;
    } else if (time) {
        tw->duration = *time;
    }
    if (!std::isfinite(tw->duration)) {
        r.log.warning("tween: the move is too long to time; taking one second");
        tw->duration = 1;
    }
    if (const std::optional<Ease> e = r.ease()) tw->ease = *e;
    r.loopType();
    if (std::optional<std::string> op = r.onComplete()) tw->onComplete = std::move(*op);
    if (GameObject* to = r.completeTarget()) tw->completeTarget = to;

    // One tween per object: the new request replaces the old one, which never completes.
    for (auto& t : tweens_)
        if (t->target == &target) t->dead = true;
    if (!stepping_) std::erase_if(tweens_, [](auto& t) { return t->dead; });
    tweens_.push_back(std::move(tw));
}

void TweenSystem::step(float dt) {
    if (!(dt > 0)) dt = 0; // also NaN
    if (!std::isfinite(dt)) dt = 0;
    const uint64_t frame = engine_.frameCount();
    const uint64_t generation = generation_;
    stepping_ = true;

    struct Completion {
        GameObject* target;
        std::string op;
    };
    std::vector<Completion> completions;

    // Moves first. Contacts fire inside setPosition, and the scripts they reach may request
    // new tweens (appended, not stepped now) or replace any running one (marked dead).
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count && generation == generation_; ++i) {
        Tween* tw = tweens_[i].get();
        if (tw->dead || tw->frame == frame) continue;
        if (engine_.loadPending()) break;
        if (engine_.scene() != tw->scene) {
            tw->dead = true;
            continue;
        }
        tw->elapsed += dt;
        const bool done = tw->elapsed >= tw->duration;
        const float u = done ? 1.0f : float(tw->elapsed / tw->duration);
        float target = evaluate(tw->ease, u);
        if (done && !tw->curve) target = 1; // the one-point form lands on its point
        const float from = tw->progress;

        // Short pieces, so that the contact sweep sees every trigger on the way.
        const double along = std::fabs(double(target) - from) * tw->travelled;
        const int pieces = int(std::clamp(std::ceil(along / kMaxPiece), 1.0, double(kMaxPieces)));
        for (int k = 1; k <= pieces && !tw->dead && generation == generation_; ++k) {
            const float p =
                k == pieces ? target : from + (target - from) * (float(k) / float(pieces));
            tw->target->sweepTo(done && k == pieces && !tw->curve ? tw->point : tw->positionAt(p));
            tw->progress = p;
        }
        if (done && !tw->dead && generation == generation_) {
            tw->dead = true;
            if (!tw->onComplete.empty())
                completions.push_back({tw->completeTarget, tw->onComplete});
        }
    }
    stepping_ = false;
    std::erase_if(tweens_, [](auto& t) { return t->dead; });

    // Then the callbacks, in request order. Any of them may end the scene.
    for (const Completion& c : completions) {
        if (generation != generation_ || engine_.loadPending()) break;
        engine_.invoke(*c.target, c.op);
    }
}

void TweenSystem::clear() {
    ++generation_;
    if (stepping_)
        for (auto& t : tweens_)
            t->dead = true;
    else
        tweens_.clear();
}

size_t TweenSystem::count() const {
    // Dead tweens are erased at once outside a step: asked several times a frame, this is
    // then the list's length.
    if (!stepping_) return tweens_.size();
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead; }));
}

} // namespace tween
