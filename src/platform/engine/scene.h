#pragma once
#include "object.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Core;

// One loaded scene: owns its objects (and through them every component) in file order.
class Scene {
public:
    Scene(Core& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Core& engine() const { return *engine_; }

    GameObject& create(std::string name, GameObject* parent = nullptr);
    // Room for this many objects, so a load does not regrow the tables.
    void reserve(size_t objects);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The one object with this path; nullptr when there is none or more than one.
    GameObject* find(std::string_view path) const;

    template <class T> std::vector<T*> all() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            for (T* c : o->getAll<T>())
                out.push_back(c);
        return out;
    }
    // The same as all<T>(), kept until the scene gains an object or a component: the
    // per-frame and per-press lookups (covers over a button) then cost no scan of the scene.
    // The list is the scene's: do not hold it across anything that may add to the scene.
    template <class T> const std::vector<T*>& each() const {
        auto& slot = byType_[&typeid(T)];
        if (!slot) slot = std::make_unique<Typed<T>>(all<T>());
        return static_cast<const Typed<T>&>(*slot).items;
    }
    // Drops what each() kept; called whenever an object or a component is added.
    void contentsChanged() {
        byType_.clear();
        ++contentsVersion_;
    }
    // Grows with every contentsChanged(): a list taken from each() holds while it stays.
    uint64_t contentsVersion() const { return contentsVersion_; }
    template <class T> T* first() const {
        for (auto& o : objects_)
            if (T* c = o->get<T>()) return c;
        return nullptr;
    }
    Camera* mainCamera() const;

    MotionListener* motionListener() const { return motionListener_; }
    void setMotionListener(MotionListener* l) { motionListener_ = l; }

private:
    Core* engine_;
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Objects by path. Objects never change parent or name, so a path stays what it was
    // when the object was created.
    // Looked up by a path's characters, with no string made for the look-up.
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_multimap<std::string, GameObject*, PathHash, std::equal_to<>> byPath_;
    MotionListener* motionListener_ = nullptr;
    struct AnyTyped {
        virtual ~AnyTyped() = default;
    };
    template <class T> struct Typed : AnyTyped {
        explicit Typed(std::vector<T*> v) : items(std::move(v)) {}
        std::vector<T*> items;
    };
    // Keyed by the type's address, not std::type_index: that hashes the type's name, and
    // each() runs every frame. A type with two addresses (one in the window module) only
    // gets two lists of the same components.
    mutable std::unordered_map<const std::type_info*, std::unique_ptr<AnyTyped>> byType_;
    uint64_t contentsVersion_ = 0;
};

} // namespace engine
