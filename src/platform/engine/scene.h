#pragma once
#include "object.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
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

    // Every component of type T, in object order. The list is kept per type and made again
    // only after a component was added (the press path asks for the covers on every press);
    // the caller gets its own copy, so starting scripts that add components is safe.
    template <class T> std::vector<T*> all() const {
        Kept& kept = byType_[std::type_index(typeid(T))];
        if (kept.attached != attached_ + 1) {
            kept.items.clear();
            for (auto& o : objects_)
                for (auto& c : o->components())
                    if (T* t = componentAs<T>(c.get())) kept.items.push_back(t);
            kept.attached = attached_ + 1;
        }
        std::vector<T*> out;
        out.reserve(kept.items.size());
        for (void* t : kept.items)
            out.push_back(static_cast<T*>(t));
        return out;
    }
    // Called by GameObject::attach: the kept lists are out of date.
    void componentAttached() { ++attached_; }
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
    struct Kept {
        uint64_t attached = 0;    // attached_ + 1 when made, so a new entry is out of date
        std::vector<void*> items; // each a T* of its type
    };
    uint64_t attached_ = 0;
    mutable std::unordered_map<std::type_index, Kept> byType_;
};

} // namespace engine
