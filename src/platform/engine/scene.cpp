#include "scene.h"

#include "engine.h"
#include "sprite.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
}

Scene::~Scene() {
    // Destroy children before parents so no object outlives the one that contains it.
    motionListener_ = nullptr;
    while (!objects_.empty())
        objects_.pop_back();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    objects_.push_back(
        std::make_unique<GameObject>(*this, std::move(name), parent, engine_->nextObjectId()));
    return *objects_.back();
}

int Scene::countPath(std::string_view path) const {
    int n = 0;
    for (auto& o : objects_) {
        // Cheap rejection on the last segment before building the full path.
        const std::string& name = o->name();
        if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) continue;
        if (o->path() == path) ++n;
    }
    return n;
}

GameObject* Scene::find(std::string_view path) const {
    GameObject* found = nullptr;
    for (auto& o : objects_) {
        const std::string& name = o->name();
        if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) continue;
        if (o->path() != path) continue;
        if (found) return nullptr;
        found = o.get();
    }
    return found;
}

Camera* Scene::mainCamera() const {
    for (Camera* c : all<Camera>())
        if (c->main && c->owner().showing()) return c;
    return nullptr;
}

} // namespace engine
