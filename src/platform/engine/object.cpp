#include "object.h"

#include "core.h"
#include "scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, Arena& arena, const std::string& name, const std::string& path,
                       GameObject* parent, uint64_t id)
    : scene_(&scene), arena_(&arena), name_(&name), path_(&path), parent_(parent),
      children_(ArenaAllocator<GameObject*>(arena)), id_(id),
      components_(ArenaAllocator<ComponentPtr>(arena)) {
    ++live_;
    if (parent_) parent_->children_.push_back(this);
}

Core& GameObject::engine() const {
    return scene_->engine();
}

Vec3 GameObject::position() const {
    Vec3 p = local_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        p = p + o->local_;
    return p;
}

void GameObject::moveTo(Vec3 world, Motion how) {
    const Vec3 from = position();
    local_ = parent_ ? world - parent_->position() : world;
    const Vec3 delta = world - from;
    if (delta.x != 0 || delta.y != 0 || delta.z != 0) notifyMoved(delta, how);
}

// Asked on every move, and nearly always already answered: the test inlines into the move.
inline void GameObject::askListener(MotionListener& l) {
    if (heardBy_ != &l || heardAt_ != scene_->contentsVersion()) listen(l);
}

void GameObject::listen(MotionListener& l) {
    heard_ = l.follows(*this);
    carries_ = false;
    for (GameObject* child : children_) {
        child->askListener(l);
        carries_ = carries_ || child->heard_ || child->carries_;
    }
    heardBy_ = &l, heardAt_ = scene_->contentsVersion();
}

bool GameObject::carriesFollowed(MotionListener& l) {
    askListener(l);
    return carries_;
}

void GameObject::notifyMoved(Vec3 delta, Motion how) {
    // Without a listener nothing below hears of it either.
    MotionListener* l = scene_->motionListener();
    if (!l) return;
    askListener(*l);
    if (heard_) {
        const Vec3 to = position();
        l->moved(*this, to - delta, to, how);
        // Whoever heard it may have changed the scene, and so what is followed.
        if (!(l = scene_->motionListener())) return;
        askListener(*l);
    }
    if (!carries_) return;
    // Only the walker's own contacts were planned: what moves with it is swept.
    const Motion along = how == Motion::Walked ? Motion::Swept : how;
    for (GameObject* child : children_)
        child->notifyMoved(delta, along);
}

void GameObject::place(ComponentPtr c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    scene_->contentsChanged();
}

} // namespace engine
