#pragma once
#include "object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Engine;

// One loaded scene: owns its objects (and through them every component) in file order.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Room for this many objects, so a load does not regrow the tables.
    void reserve(size_t objects);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The one object with this path; nullptr when there is none or more than one.
    GameObject* find(std::string_view path) const;
    int countPath(std::string_view path) const;

    template <class T> std::vector<T*> all() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            for (T* c : o->getAll<T>())
                out.push_back(c);
        return out;
    }
    template <class T> T* first() const {
        for (auto& o : objects_)
            if (T* c = o->get<T>()) return c;
        return nullptr;
    }
    Camera* mainCamera() const;

    MotionListener* motionListener() const { return motionListener_; }
    void setMotionListener(MotionListener* l) { motionListener_ = l; }

private:
    Engine* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Objects by path. Objects never change parent or name, so a path stays what it was
    // when the object was created.
    std::unordered_multimap<std::string, GameObject*> byPath_;
    MotionListener* motionListener_ = nullptr;
};

} // namespace engine
