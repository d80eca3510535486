#pragma once
#include "../engine/math.h"
#include "../engine/object.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
class Core;
class Scene;
} // namespace engine

namespace physics2d {

// Trigger areas. A contact happens between a trigger marked `body` and any other trigger.
class BoxTrigger : public engine::Component {
public:
    engine::Vec2 size{1, 1};
    bool body = false;
};

class CircleTrigger : public engine::Component {
public:
    float radius = 0.5f;
    bool body = false;
};

// Begin-touch contacts, swept along every swept motion: a body that moves over several
// triggers in one step enters each of them in the order it reaches them. Each begin is
// delivered to the scripts (onBeginTouch) on both objects, before the call that moved
// returns. A placed body begins nothing, on the way or where it lands; the areas it then
// overlaps count as touched, so a walk that starts there does not enter them again.
// Leaving an area changes nothing visible; touching it again after leaving is a new begin.
// Inactive (not showing) objects take part in no contact.
//
// A walk's contacts are swept the same way, along its whole polyline, when it starts
// (planWalk), and handed out as it reaches them (walked): the same begins in the same order
// as sweeping each step, at none of the cost of a step. What the walker touches is then
// kept as at the walk's end. An area switched off or hidden during the walk is not begun.
class PhysicsWorld : public engine::MotionListener {
public:
    explicit PhysicsWorld(engine::Core& engine);
    void moved(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to,
               engine::Motion how) override;
    bool follows(const engine::GameObject& object) override;
    void planWalk(engine::GameObject& object, const std::vector<engine::Vec3>& points,
                  const std::vector<double>& progress, engine::WalkContacts& walk) override;
    void walked(engine::GameObject& object, engine::WalkContacts& walk, double progress) override;
    // The scene is going away: forget every pair that was touching.
    void clear();
    size_t touchingCount() const;

private:
    struct Trigger {
        const engine::Component* component;
        engine::GameObject* object;
        bool body;
        size_t order; // scene order, for begins reached at the same moment
        bool circle;
        double halfX, halfY; // a box's half extents, or a circle's radius in both
        double x, y;         // centre, for the triggers that do not move
    };
    void gather(const engine::Scene& scene); // when the scene changed since the last time
    void regather(const engine::Scene& scene);
    int cellX(double x) const;
    int cellY(double y) const;
    struct Begin {
        double t;
        size_t order; // scene order of the other trigger
        const engine::Component* body;
        const engine::Component* other;
    };
    using Begins = std::vector<Begin>;
    void bodyMoved(const Trigger& body, engine::Vec3 from, engine::Vec3 to, Begins& out);
    // The begins of one straight move of the object's bodies, in the order they are reached.
    // A body whose way is clear is passed over, unless the caller knows it is not (askClear).
    struct BodyRange {
        uint32_t first = 0, end = 0; // into bodies_
    };
    void sweep(BodyRange bodies, engine::Vec3 from, engine::Vec3 to, bool placed, Begins& out,
               bool askClear = true);
    // In the order they are reached, the earlier in the scene first where they tie.
    static void sortBegins(Begins& out);
    Begins piece_; // planWalk's begins of one piece, kept for the room it has grown
    void gatherWalk(BodyRange bodies, engine::Vec3 from, const std::vector<engine::Vec3>& points,
                    size_t first);

    engine::Core& engine_;
    // Per body (same index as bodies_): the areas (indices into areas_) it touches now. A
    // plain list each, as a body rarely touches more than two.
    std::vector<std::vector<uint32_t>> touching_;
    // Gathered once per scene: the moving bodies, and a grid over the areas they can enter.
    std::vector<Trigger> bodies_;
    std::vector<Trigger> areas_;
    // What each object of the scene holds, by object id from roleBase_: most moves are of
    // objects with no trigger at all (a walking piece's children), and are told apart here.
    enum Role : uint8_t { kNothing = 0, kBody = 1, kArea = 2 };
    std::vector<uint8_t> roles_;
    // By object id like roles_: its bodies in bodies_, which sit together in the order of its
    // components.
    std::vector<BodyRange> bodyRange_;
    uint64_t roleBase_ = 0;
    BodyRange bodiesOf(const engine::GameObject& o) const {
        return bodyRange_[static_cast<size_t>(o.id() - roleBase_)];
    }
    uint8_t roleOf(const engine::GameObject& o) const {
        const uint64_t i = o.id() - roleBase_;
        return i < roles_.size() ? roles_[static_cast<size_t>(i)] : uint8_t{kNothing};
    }
    // An area with the box it reaches into, a unit to spare: what a gathering looks at.
    struct Reach {
        double x0, x1, y0, y1;
        uint32_t area; // into areas_
    };
    // Each area in the one cell that holds its centre, the cells' lists one after another
    // (cell c's from cellStart_[c] to cellStart_[c + 1]); an area wider than a cell is in
    // large_ instead, looked at by every gathering.
    std::vector<uint32_t> cellStart_;
    std::vector<Reach> cellAreas_, large_;
    double reachX_ = 0, reachY_ = 0; // how far beyond its cell a small area can reach
    double gridX0_ = 0, gridY0_ = 0, cell_ = 48;
    int gridW_ = 0, gridH_ = 0;
    // An area's measures with a body's shape, that every move near it looks at.
    struct NearArea {
        uint32_t index; // into areas_
        double x, y;
        // A move outside this box judges nothing: it keeps 2 kEdge beyond the sum, so a pair
        // at its very edge begins and touches nothing whether judged or not.
        double reachX0, reachX1, reachY0, reachY1;
        double sumX, sumY, sumRadius;      // the two shapes' Minkowski sum: a rounded box
        double outX, outY;                 // the box round the sum, with the clear box's margin
        double outX0, outX1, outY0, outY1; // and that box placed at the area, round the reach
        double wideX, narrowY;             // inside the sum, its radius taken along x
        double narrowX, wideY;             // and along y
    };
    // Per body (same index as bodies_): the areas that reach into a region around its last
    // moves, by their measures with the body's shape. Empty until the first move.
    struct Nearby {
        double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        std::vector<const NearArea*> areas;
        // Where the body can go without entering or leaving anything, worked out after its
        // last judged move: a walk's next pieces inside it are not judged again.
        double clearX0 = 1, clearY0 = 1, clearX1 = 0, clearY1 = 0;
        std::array<uint32_t, 4> held{}; // the areas it touches there
        uint32_t heldCount = 0;
    };
    static bool insideClear(const Nearby& near, engine::Vec3 p) {
        return p.x >= near.clearX0 && p.x <= near.clearX1 && p.y >= near.clearY0 &&
               p.y <= near.clearY1;
    }
    // Every area held where the way is clear is still switched on and shown.
    bool holdsInPlay(const Nearby& near) const;
    void nextStamp();
    NearArea nearArea(const Trigger& body, uint32_t area) const;
    void gatherNearby(size_t body, double x0, double y0, double x1, double y1);
    // Each shape of body in the scene (most are alike: the pieces) has every area's measures
    // with it worked out once per scene, by area; bodyShape_ says which, by body.
    std::vector<std::vector<NearArea>> shapeNear_;
    // By shape like shapeNear_: how far from a move its clear box may reach, twice the widest
    // box round a sum, so that the box is never cut short of an area the body ends in.
    std::vector<double> shapeSpan_;
    std::vector<uint32_t> bodyShape_;
    bool staysClear(const Trigger& body, engine::Vec3 from, engine::Vec3 to) const;
    std::vector<Nearby> nearby_;
    std::vector<uint32_t> stamp_; // areas near this move (their pairs were judged)
    uint32_t stampNow_ = 0;
    const engine::Scene* cachedScene_ = nullptr;
    size_t cachedObjects_ = 0;
};

} // namespace physics2d
