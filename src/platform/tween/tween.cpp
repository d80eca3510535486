#include "tween.h"

#include "curve.h"

#include "../engine/core.h"

#include "../engine/scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace tween {

using engine::GameObject;
using engine::Vec3;

// ---- the request table ---------------------------------------------------------------------

Hashtable Hashtable::fromList(std::vector<Value> list) {
    Hashtable h;
    h.list_ = std::move(list);
    return h;
}

// A non-string key takes its value with it, so the pairs after it keep their places. The keys
// of a request mostly differ in length or first letter, which are compared before the rest.
const Value* Hashtable::find(std::string_view key) const {
    for (size_t i = 0; i + 1 < list_.size(); i += 2)
        if (auto* k = std::get_if<std::string>(&list_[i]);
            k && k->size() == key.size() && (key.empty() || (*k)[0] == key[0]) && *k == key)
            return &list_[i + 1];
    return nullptr;
}

size_t Hashtable::size() const {
    size_t n = 0;
    for (size_t i = 0; i + 1 < list_.size(); i += 2)
        n += std::holds_alternative<std::string>(list_[i]);
    return n;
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

namespace {

// A straight move's contacts are swept along pieces of at most this many world units, and
// at most so many of them, whatever the coordinates.
constexpr double kPiece = 5.0;
constexpr int kMaxPieces = 4096;

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double distance(Vec3 a, Vec3 b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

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

struct TweenSystem::Completion {
    GameObject* target;
    std::string op;
};

// The storage finished tweens leave for the next ones: capacity only, never values (a tween
// taken from the spares is made afresh in its place, the tables and lists are emptied before
// they are filled).
struct TweenSystem::Room {
    Curve::Room curve;
    std::vector<engine::WalkContacts::Begin> begins;
    std::vector<Vec3> line; // a straight walk's polyline, as it is planned
    std::vector<double> lineAt;
    std::vector<Completion> completions;
    std::vector<std::unique_ptr<Tween>> spare;
};

struct TweenSystem::Tween {
    GameObject* target = nullptr;
    engine::Scene* scene = nullptr; // the scene the request came from
    uint64_t frame = 0;             // the engine frame of the request
    bool dead = false;              // replaced, finished or cleared: skip and erase

    Vec3 start, point;          // the one-point form
    std::optional<Curve> curve; // the path form
    double duration = 1, elapsed = 0;
    Ease ease = Ease::EaseOutExpo;
    float progress = 0; // as last applied

    std::string onComplete;
    GameObject* completeTarget = nullptr;

    bool planned = false;          // its contacts worked out, at its first step
    bool unsettled = false;        // coasted: its object not yet where progress puts it
    engine::WalkContacts contacts; // the begins it meets, handed out as it reaches them
    double coasted = 0;            // its elapsed time after the frames it can coast
    size_t coastedFrames = 0;      // and how many those are
    Eased eased;                   // the eases the coast worked out, asked for again

    Vec3 positionAt(float p) {
        return curve ? curve->at(std::clamp(p, 0.0f, 1.0f)) : start + (point - start) * p;
    }
    // Coasted: its object goes where its progress puts it.
    void settle() {
        if (!unsettled) return;
        unsettled = false;
        target->walkTo(positionAt(progress));
    }

    // Its contacts are worked out once, from where it stands as it starts, along the
    // polyline it follows, and handed out as it reaches them: each heard with the walker at
    // the end of the piece of the walk it begins on (or of the step, if sooner). The begins
    // and a straight walk's polyline are made in the room finished walks left.
    void plan(engine::MotionListener* listener, Room& room) {
        if (!planned && listener) {
            contacts.begins = std::move(room.begins);
            contacts.begins.clear();
            if (curve) {
                listener->planWalk(*target, curve->polyline(), curve->polylineAt(), contacts);
            } else {
                // The straight line in pieces as short as the curve's.
                const double length = distance(start, point);
                const int n = int(std::clamp(std::ceil(length / kPiece), 1.0, double(kMaxPieces)));
                std::vector<Vec3>& points = room.line;
                std::vector<double>& at = room.lineAt;
                points.clear(), at.clear();
                points.reserve(size_t(n)), at.reserve(size_t(n));
                for (int k = 1; k <= n; ++k) {
                    at.push_back(double(k) / n);
                    points.push_back(k == n ? point : positionAt(float(k) / float(n)));
                }
                listener->planWalk(*target, points, at, contacts);
            }
        }
        planned = true;
    }
};

TweenSystem::TweenSystem(engine::Core& engine) : engine_(engine), room_(std::make_unique<Room>()) {
}
TweenSystem::~TweenSystem() = default;

// A tween that is done: its storage goes to the room.
void TweenSystem::retire(std::unique_ptr<Tween> tw) {
    if (tw->curve) room_->curve = std::move(*tw->curve).release();
    // A walk never planned (no contacts in its scene) took no room, and leaves what is there.
    if (tw->contacts.begins.capacity() > room_->begins.capacity())
        room_->begins = std::move(tw->contacts.begins);
    room_->spare.push_back(std::move(tw));
}

void TweenSystem::dropDead() {
    if (!anyDead_) return; // most steps end no walk
    anyDead_ = false;
    size_t kept = 0;
    while (kept < tweens_.size() && !tweens_[kept]->dead)
        ++kept; // the live ones before the first dead stay where they are
    for (size_t i = kept; i < tweens_.size(); ++i)
        if (tweens_[i]->dead)
            retire(std::move(tweens_[i]));
        else
            tweens_[kept++] = std::move(tweens_[i]);
    tweens_.resize(kept);
}

namespace {

// What a table says for each key, as a typed request would say it: nothing for a key that is
// not there, and nothing (with a warning) for a value of the wrong kind.
struct TableSource {
    const Hashtable& args;
    engine::Log& log;

    void wrongKind(std::string_view key, const Value& v, const char* want) const {
        log.warning("tween: \"" + std::string(key) + "\" is " + typeName(v) + ", not " + want +
                    "; ignored");
    }
    template <class T> const T* get(std::string_view key, const char* want) const {
        const Value* v = args.find(key);
        if (!v) return nullptr;
        if (const T* t = std::get_if<T>(v)) return t;
        wrongKind(key, *v, want);
        return nullptr;
    }
    const Path* path() const { return get<Path>("path", "a path"); }
    std::optional<Vec3> position() const {
        const Vec3* p = get<Vec3>("position", "a position");
        return p ? std::optional<Vec3>(*p) : std::nullopt;
    }
    std::optional<float> number(std::string_view key) const {
        const Value* v = args.find(key);
        if (!v) return std::nullopt;
        if (const std::optional<float> f = tween::number(*v)) return f;
        wrongKind(key, *v, "a number");
        return std::nullopt;
    }
    std::optional<std::string_view> name(std::string_view key, const char* want) const {
        const std::string* n = get<std::string>(key, want);
        return n ? std::optional<std::string_view>(*n) : std::nullopt;
    }
    std::optional<float> speed() const { return number("speed"); }
    std::optional<float> time() const { return number("time"); }
    std::optional<std::string_view> easetype() const { return name("easetype", "a name"); }
    std::optional<std::string_view> looptype() const { return name("looptype", "a name"); }
    std::optional<std::string_view> oncomplete() const {
        return name("oncomplete", "an operation name");
    }
    std::optional<GameObject*> oncompletetarget() const {
        const Value* v = args.find("oncompletetarget");
        if (!v) return std::nullopt;
        if (auto* obj = std::get_if<GameObject*>(v)) return *obj;
        log.warning("tween: \"oncompletetarget\" is not an object; ignored");
        return std::nullopt;
    }
};

// A typed request says each setting as it is.
struct MoveSource {
    const Move& move;
    const Path* path() const { return move.path; }
    std::optional<Vec3> position() const { return move.position; }
    std::optional<float> speed() const { return move.speed; }
    std::optional<float> time() const { return move.time; }
    std::optional<std::string_view> easetype() const { return move.easetype; }
    std::optional<std::string_view> looptype() const { return move.looptype; }
    std::optional<std::string_view> oncomplete() const { return move.oncomplete; }
    std::optional<GameObject*> oncompletetarget() const { return move.oncompletetarget; }
};

// The values a request gives, checked key by key: one out of range is warned about and
// ignored, as if the key were not there.
struct Checks {
    engine::Log& log;
    std::string& unknownEase;     // the last unknown ease name
    std::string& unknownEaseLine; // and its warning

    void bad(std::string_view key, const std::string& why) const {
        log.warning("tween: \"" + std::string(key) + "\" " + why + "; ignored");
    }
    // The destination as a path of finite points.
    const Path* path(const Path* path) const {
        if (!path) return nullptr;
        if (path->empty())
            bad("path", "has no points");
        else if (!std::all_of(path->begin(), path->end(), finite))
            bad("path", "has a point that is not a finite number");
        else
            return path;
        return nullptr;
    }
    // The destination as one finite point.
    std::optional<Vec3> position(std::optional<Vec3> p) const {
        if (p && !finite(*p)) {
            bad("position", "is not a finite number");
            return std::nullopt;
        }
        return p;
    }
    // "speed" or "time": a finite number above zero (zero too where `zeroOk`).
    std::optional<double> positive(std::string_view key, std::optional<float> f,
                                   bool zeroOk) const {
        if (!f) return std::nullopt;
        if (!std::isfinite(*f) || *f < 0 || (!zeroOk && *f == 0)) {
            bad(key, "must be a finite number above zero");
            return std::nullopt;
        }
        return double(*f);
    }
    std::optional<Ease> ease(std::optional<std::string_view> name) const {
        if (!name) return std::nullopt;
        // The name warned about last is not looked up again: the game asks for it every walk.
        const bool known = !unknownEaseLine.empty() && *name == unknownEase;
        const std::optional<Ease> e = known ? std::nullopt : easeByName(*name);
        if (!e) {
            if (!known) {
                unknownEase = std::string(*name);
                unknownEaseLine =
                    "tween: unknown ease type \"" + unknownEase + "\"; using easeOutExpo";
            }
            log.warning(unknownEaseLine);
        }
        return e;
    }
    // Moves run once; a request for repeats is honoured as a single run.
    void loopType(std::optional<std::string_view> name) const {
        if (name && *name != "none")
            log.warning("tween: loop type \"" + std::string(*name) +
                        "\" is not supported; running once");
    }
    GameObject* completeTarget(std::optional<GameObject*> obj) const {
        if (!obj) return nullptr;
        if (!*obj) bad("oncompletetarget", "is no object");
        return *obj;
    }
};

} // namespace

void TweenSystem::moveTo(GameObject& target, const Hashtable& args) {
    start(target, TableSource{args, engine_.log()});
}

void TweenSystem::moveTo(GameObject& target, const Move& move) {
    start(target, MoveSource{move});
}

// Each key is read (its kind, from a table) and then checked, one after the other, in the
// order a table's warnings come in.
template <class Source> void TweenSystem::start(GameObject& target, const Source& source) {
    settle(); // a walk starts from where its object stands
    const Checks r{engine_.log(), unknownEase_, unknownEaseLine_};
    std::unique_ptr<Tween> tw;
    if (room_->spare.empty()) {
        tw = std::make_unique<Tween>();
    } else {
        tw = std::move(room_->spare.back());
        room_->spare.pop_back();
        *tw = Tween{};
    }
    tw->target = &target;
    tw->scene = &target.scene();
    tw->frame = engine_.frameCount();
    tw->start = target.position();
    tw->point = tw->start;
    tw->completeTarget = &target;

    // A usable path wins over a position, which is then not even looked at.
    if (const Path* path = r.path(source.path())) {
        tw->curve.emplace(tw->start, *path, std::move(room_->curve));
        tw->point = path->back();
    } else if (const std::optional<Vec3> p = r.position(source.position())) {
        tw->point = *p;
    } else {
        r.log.warning("tween: no usable \"position\" or \"path\"; staying put");
    }
    const double travel = tw->curve ? tw->curve->travel() : distance(tw->start, tw->point);

    // Duration: distance over speed, else the time, else one second.
    const std::optional<double> speed = r.positive("speed", source.speed(), false);
    const std::optional<double> time = r.positive("time", source.time(), true);
    if (speed) {
        tw->duration = travel / *speed;
    } else if (time) {
        tw->duration = *time;
    }
    if (!std::isfinite(tw->duration)) {
        r.log.warning("tween: the move is too long to time; taking one second");
        tw->duration = 1;
    }
    if (const std::optional<Ease> e = r.ease(source.easetype())) tw->ease = *e;
    r.loopType(source.looptype());
    if (const std::optional<std::string_view> op = source.oncomplete()) tw->onComplete = *op;
    if (GameObject* to = r.completeTarget(source.oncompletetarget())) tw->completeTarget = to;

    // One tween per object: the new request replaces the old one, which never completes.
    for (auto& t : tweens_)
        if (t->target == &target) {
            t->dead = anyDead_ = true;
            t->contacts.next = t->contacts.begins.size(); // hands out no more
        }
    if (!stepping_) dropDead();
    tweens_.push_back(std::move(tw));
}

void TweenSystem::step(float dt) {
    // A lone coasted walker is put in place by its own move below, before anything can see
    // it (nothing runs before the moves, and a scene left or a load stops the loop only after
    // settling); several are put in place first, as a contact of one may look at another.
    Tween* lazy = coasting_.size() == 1 && coasting_[0]->unsettled ? coasting_[0] : nullptr;
    if (!lazy) settle();
    coasting_.clear();
    if (!(dt > 0)) dt = 0; // also NaN
    if (!std::isfinite(dt)) dt = 0;
    const uint64_t frame = engine_.frameCount();
    const uint64_t generation = generation_;
    stepping_ = true;

    std::vector<Completion> completions = std::move(room_->completions);
    completions.clear();

    // Moves first. Contacts fire as a walk reaches them, and the scripts they reach may
    // request new tweens (appended, not stepped now) or replace any running one (marked dead).
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count && generation == generation_; ++i) {
        Tween* tw = tweens_[i].get();
        if (tw->dead || tw->frame == frame) continue;
        if (engine_.loadPending() || engine_.scene() != tw->scene) {
            if (lazy) lazy->settle();
            lazy = nullptr;
            if (engine_.loadPending()) break;
            tw->dead = anyDead_ = true;
            continue;
        }
        tw->elapsed += dt;
        const bool done = tw->elapsed >= tw->duration;
        const float u = done ? 1.0f : float(tw->elapsed / tw->duration);
        float target =
            !done && tw->elapsed == tw->eased.stopAt ? tw->eased.stop : evaluate(tw->ease, u);
        if (done && !tw->curve) target = 1; // the one-point form lands on its point
        engine::MotionListener* contacts = tw->scene->motionListener();
        tw->plan(contacts, *room_);
        engine::WalkContacts& c = tw->contacts;
        tw->unsettled = false;
        // Where the walker was put last, and at what progress: the curve is not asked twice.
        std::optional<std::pair<float, Vec3>> placed;
        while (contacts && c.next < c.begins.size() && c.begins[c.next].at <= target && !tw->dead &&
               generation == generation_) {
            const engine::WalkContacts::Begin& b = c.begins[c.next];
            const size_t before = c.next;
            tw->progress = std::min(float(b.until), target);
            if (!placed || placed->first != tw->progress)
                placed.emplace(tw->progress, tw->positionAt(tw->progress));
            tw->target->walkTo(placed->second);
            contacts->walked(*tw->target, c, b.at);
            if (c.next == before) break; // nothing to hand out: the walker left the scene
        }
        if (tw->dead || generation != generation_) continue;
        tw->target->walkTo(done && !tw->curve                  ? tw->point
                           : placed && placed->first == target ? placed->second
                                                               : tw->positionAt(target));
        tw->progress = target;
        if (done && !tw->dead && generation == generation_) {
            tw->dead = anyDead_ = true;
            if (!tw->onComplete.empty())
                completions.push_back({tw->completeTarget, std::move(tw->onComplete)});
        }
    }
    if (lazy) lazy->settle(); // not reached: the loop ended first
    stepping_ = false;
    dropDead();

    // Then the callbacks, in request order. Any of them may end the scene.
    for (const Completion& c : completions) {
        if (generation != generation_ || engine_.loadPending()) break;
        engine_.invoke(*c.target, c.op);
    }
    room_->completions = std::move(completions);
}

namespace {

// The fraction of the duration up to which a walk's eased progress stays surely short of
// `at`, without easing a frame: evaluate() in float is within a few float steps of the
// exact curve (2.5 at most over every u from 0 to 1 here, exp2f included), so where the exact
// curve is kEaseSlack short of `at`, evaluate() is short of it too. From the exact inverse of
// each curve, taken slightly early for its own rounding.
double surelyShortUntil(Ease ease, double at) {
    constexpr double kEaseSlack = 1.0 / 65536; // 256 float steps of 1
    const double p = at - kEaseSlack;
    if (!(p > 0)) return 0;                                     // ease every frame
    if (p >= 1) return std::numeric_limits<double>::infinity(); // never reached
    double u = p;
    switch (ease) {
    case Ease::Linear:
        break;
    case Ease::EaseInQuad:
        u = std::sqrt(p);
        break;
    case Ease::EaseOutQuad:
        u = 1 - std::sqrt(1 - p);
        break;
    case Ease::EaseInOutQuad:
        u = p < 0.5 ? std::sqrt(p / 2) : 1 - std::sqrt(2 * (1 - p)) / 2;
        break;
    case Ease::EaseInCubic:
        u = std::cbrt(p);
        break;
    case Ease::EaseOutCubic:
        u = 1 - std::cbrt(1 - p);
        break;
    case Ease::EaseInOutCubic:
        u = p < 0.5 ? std::cbrt(p / 4) : 1 - std::cbrt(2 * (1 - p)) / 2;
        break;
    case Ease::EaseOutExpo:
        u = -std::log2(1 - p) / 10;
        break;
    }
    return std::max(u * (1 - 1e-6) - 1e-9, 0.0);
}

} // namespace

size_t framesShortOf(Ease ease, double& elapsed, double duration, float dt, double at,
                     size_t most) {
    Eased eased;
    return framesShortOf(ease, elapsed, duration, dt, at, most, eased);
}

size_t framesShortOf(Ease ease, double& elapsed, double duration, float dt, double at, size_t most,
                     Eased& eased) {
    // Frames ending before `sure` neither end the walk nor reach `at`; only those after it
    // are looked at, and eased as step() eases them.
    const double u = surelyShortUntil(ease, at);
    const double sure = u < 1 ? u * duration : duration;
    double sum = elapsed;
    size_t k = 0;
    // Four frames at a time while the fourth still ends before `sure` (the sums only grow, so
    // the three before it do too), the sum taken frame by frame all the same.
    const double d = dt;
    while (most - k >= 4) {
        const double a = sum + d, b = a + d, c = b + d, e = c + d;
        if (e >= sure) break;
        sum = e, k += 4;
    }
    for (; k < most; ++k) {
        const double next = sum + dt;
        if (next >= sure) {
            if (next >= duration) break;
            const float v = evaluate(ease, float(next / duration));
            if (at <= v) {
                eased.stopAt = next, eased.stop = v;
                break;
            }
            eased.keptAt = next, eased.kept = v;
        }
        sum = next;
    }
    elapsed = sum;
    return k;
}

bool TweenSystem::canCoast() {
    coasting_.clear();
    if (engine_.loadPending()) return false;
    const uint64_t next = engine_.frameCount() + 1; // the first frame coasted
    for (auto& t : tweens_) {
        Tween* tw = t.get();
        if (tw->dead) continue;
        engine::MotionListener* l = tw->scene->motionListener();
        // What the walker carries and the contacts follow is swept frame by frame.
        if (tw->frame == next || engine_.scene() != tw->scene ||
            (l && tw->target->carriesFollowed(*l))) {
            coasting_.clear();
            return false;
        }
        coasting_.push_back(tw);
    }
    // A walker carried by another: which of the two a frame moves first decides where the
    // carried one ends, and settle() moves each once. A lone walker is carried by none.
    if (coasting_.size() > 1)
        for (const Tween* tw : coasting_)
            for (const GameObject* o = tw->target->parent(); o; o = o->parent())
                if (std::any_of(coasting_.begin(), coasting_.end(),
                                [o](const Tween* m) { return m->target == o; })) {
                    coasting_.clear();
                    return false;
                }
    // A walk not stepped yet is planned at its first step, after the walks before it have
    // moved in that frame. Alone, it finds the scene then as it is now (nothing runs in
    // between when the frames coast), so it can be planned now and coast from its start.
    for (Tween* tw : coasting_)
        if (!tw->planned) {
            if (coasting_.size() != 1) {
                coasting_.clear();
                return false;
            }
            tw->plan(tw->scene->motionListener(), *room_);
        }
    return !coasting_.empty();
}

size_t TweenSystem::coast(float dt, size_t most) {
    if (!(dt > 0) || !std::isfinite(dt)) return 0;
    // How far each walk can go, frame by frame as step() counts them; all go the least.
    for (Tween* tw : coasting_) {
        const engine::WalkContacts& c = tw->contacts;
        const bool contacts = c.next < c.begins.size() && tw->scene->motionListener();
        const double at = contacts ? c.begins[c.next].at : std::numeric_limits<double>::infinity();
        tw->coasted = tw->elapsed;
        most = tw->coastedFrames =
            framesShortOf(tw->ease, tw->coasted, tw->duration, dt, at, most, tw->eased);
    }
    if (most == 0) return 0;
    for (Tween* tw : coasting_) {
        // A walk that could have gone further than another is summed again as far as all go.
        if (tw->coastedFrames != most) {
            double elapsed = tw->elapsed;
            for (size_t k = 0; k < most; ++k)
                elapsed += dt;
            tw->coasted = elapsed;
        }
        tw->elapsed = tw->coasted;
        tw->progress = tw->elapsed == tw->eased.keptAt
                           ? tw->eased.kept
                           : evaluate(tw->ease, float(tw->elapsed / tw->duration));
        tw->unsettled = true;
    }
    return most;
}

void TweenSystem::settle() {
    for (Tween* tw : coasting_)
        tw->settle();
    coasting_.clear();
}

void TweenSystem::clear() {
    ++generation_;
    coasting_.clear();
    for (auto& t : tweens_) {
        t->dead = anyDead_ = true;
        t->contacts.next = t->contacts.begins.size();
    }
    if (!stepping_) dropDead();
}

size_t TweenSystem::liveCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](auto& t) { return !t->dead; }));
}

} // namespace tween
