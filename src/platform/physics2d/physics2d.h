#pragma once
#include "../engine/math.h"
#include "../engine/object.h"

#include <cstdint>
#include <set>
#include <utility>

namespace engine {
class Engine;
}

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

// Begin-touch contacts, swept along every motion: a body that moves over several triggers
// in one step enters each of them in the order it reaches them. Each begin is delivered
// to the scripts (onBeginTouch) on both objects, before the call that moved returns.
// Leaving an area changes nothing visible; touching it again after leaving is a new begin.
// Inactive (not showing) objects take part in no contact.
class PhysicsWorld : public engine::MotionListener {
public:
    explicit PhysicsWorld(engine::Engine& engine);
    void moved(engine::GameObject& object, engine::Vec3 from, engine::Vec3 to) override;
    // The scene is going away: forget every pair that was touching.
    void clear();
    size_t touchingCount() const { return touching_.size(); }

private:
    engine::Engine& engine_;
    std::set<std::pair<const engine::Component*, const engine::Component*>> touching_;
};

} // namespace physics2d
