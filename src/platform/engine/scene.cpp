#include "scene.h"

#include "core.h"
#include "sprite.h"

namespace engine {

Scene::Scene(Core& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
}

Scene::~Scene() {
    // Destroy children before parents so no object outlives the one that contains it.
    motionListener_ = nullptr;
    while (!objects_.empty())
        objects_.pop_back();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    // The path is kept once, as the index's key; the object reads it from there.
    std::string path;
    if (parent) {
        path.reserve(parent->path().size() + 1 + name.size());
        path.append(parent->path()).append("/");
    }
    path.append(name);
    auto entry = byPath_.emplace(std::move(path), nullptr);
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), parent,
                                                    engine_->nextObjectId(), &entry->first));
    entry->second = objects_.back().get();
    contentsChanged();
    return *entry->second;
}

void Scene::reserve(size_t objects) {
    objects_.reserve(objects);
    byPath_.reserve(objects);
}

GameObject* Scene::find(std::string_view path) const {
    auto [lo, hi] = byPath_.equal_range(path);
    if (lo == hi || std::next(lo) != hi) return nullptr;
    return lo->second;
}

Camera* Scene::mainCamera() const {
    for (Camera* c : each<Camera>())
        if (c->main && c->owner().showing()) return c;
    return nullptr;
}

} // namespace engine
