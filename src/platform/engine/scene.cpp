/*
 * Builds a scene's objects in its arena and finds them by path through a hash table of indexes
 * into objects_. Objects are only appended until the scene is destroyed, which keeps those indexes
 * valid, and each one added also drops the cached component lists.
 */
#include "scene.h"

#include "core.h"
#include "sprite.h"

#include <algorithm>
#include <new>

namespace engine {

Scene::Scene(Core& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
}

Scene::~Scene() {
    // Destroy children before parents so no object outlives the one that contains it.
    motionListener_ = nullptr;
    // A parent exists before its children are created, so going backwards meets children first.
    // The memory is the arena's, so only destructors run here.
    while (!objects_.empty()) {
        objects_.back()->~GameObject();
        objects_.pop_back();
    }
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    std::string path;
    if (parent) {
        path.reserve(parent->path().size() + 1 + name.size());
        path.append(parent->path()).append("/");
    }
    path.append(name);
    // The object keeps pointers to both strings, and a deque does not move its elements when it
    // grows at the end.
    const std::string& kept = ownNames_.emplace_back(std::move(name));
    const std::string& keptPath = ownNames_.emplace_back(std::move(path));
    return create(kept, keptPath, pathHash(keptPath), parent);
}

GameObject& Scene::create(const std::string& name, const std::string& path, size_t hash,
                          GameObject* parent) {
    auto* o = new (arena_.take(sizeof(GameObject), alignof(GameObject)))
        GameObject(*this, arena_, name, path, parent, engine_->nextObjectId());
    objects_.push_back(o);
    // At most half the slots are used, so probing always meets an empty one. The 33rd object makes
    // 66 > 64 and doubles the table to 128; reindex() enters the new object too.
    if (2 * objects_.size() > byPath_.size())
        reindex(std::max<size_t>(64, 2 * byPath_.size()));
    else
        index(static_cast<uint32_t>(objects_.size() - 1), hash);
    contentsChanged();
    return *o;
}

void Scene::index(uint32_t object, size_t hash) {
    const size_t mask = byPath_.size() - 1;
    size_t slot = hash & mask;
    while (byPath_[slot] != 0)
        slot = (slot + 1) & mask;
    byPath_[slot] = object + 1;
}

void Scene::reindex(size_t slots) {
    byPath_.assign(slots, 0);
    for (size_t i = 0; i < objects_.size(); ++i)
        index(static_cast<uint32_t>(i), pathHash(objects_[i]->path()));
}

void Scene::reserve(size_t objects) {
    objects_.reserve(objects);
    // The count stays a power of two for the hash mask: 100 objects get 256 slots.
    size_t slots = 64;
    while (slots < 2 * objects)
        slots *= 2;
    if (slots > byPath_.size()) reindex(slots);
}

GameObject* Scene::find(std::string_view path) const {
    if (byPath_.empty()) return nullptr;
    const size_t mask = byPath_.size() - 1;
    GameObject* found = nullptr;
    // Equal paths hash alike, so a duplicate is met before the first empty slot.
    for (size_t slot = pathHash(path) & mask; byPath_[slot] != 0; slot = (slot + 1) & mask) {
        GameObject* o = objects_[byPath_[slot] - 1];
        if (o->path() != path) continue;
        if (found) return nullptr; // two objects of this path
        found = o;
    }
    return found;
}

Camera* Scene::mainCamera() const {
    for (Camera* c : each<Camera>())
        if (c->main && c->owner().showing()) return c;
    return nullptr;
}

} // namespace engine
