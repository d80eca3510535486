#pragma once
#include "object.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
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
    // The same with the name and the path (the parent's path, "/", the name) held by the caller
    // for the scene's life, as a scene file's recipe holds them (keep()): a load copies no name.
    // `hash` is pathHash(path), which the recipe worked out when it read the file.
    GameObject& create(const std::string& name, const std::string& path, size_t hash,
                       GameObject* parent);
    static size_t pathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }
    // Held until the scene is destroyed.
    void keep(std::shared_ptr<const void> owner) { kept_.push_back(std::move(owner)); }
    // Room for this many objects, so a load does not regrow the tables.
    void reserve(size_t objects);
    // In the order they were made; the scene owns them.
    const std::vector<GameObject*>& objects() const { return objects_; }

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
        for (const auto& [type, list] : byType_)
            if (type == &typeid(T)) return static_cast<const Typed<T>&>(*list).items;
        byType_.emplace_back(&typeid(T), std::make_unique<Typed<T>>(all<T>()));
        return static_cast<const Typed<T>&>(*byType_.back().second).items;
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
    void index(uint32_t object, size_t hash);
    void reindex(size_t slots);

    Core* engine_;
    std::string name_;
    std::vector<GameObject*> objects_;
    // The objects, their lists and the components they add (object.h).
    Arena arena_;
    // Objects by path, open addressing: each slot holds 1 + an index into objects_, or 0. Objects
    // never change parent or name, so a path stays what it was when the object was created.
    std::vector<uint32_t> byPath_;
    std::deque<std::string> ownNames_; // names and paths of objects made with create(name, parent)
    std::vector<std::shared_ptr<const void>> kept_;
    MotionListener* motionListener_ = nullptr;
    struct AnyTyped {
        virtual ~AnyTyped() = default;
    };
    template <class T> struct Typed : AnyTyped {
        explicit Typed(std::vector<T*> v) : items(std::move(v)) {}
        std::vector<T*> items;
    };
    // By the type's address, not std::type_index: that compares the type's name, and each()
    // runs every frame and press. A type with two addresses (one in the window module) only
    // gets two lists of the same components. A scene is asked for a handful of types (covers,
    // buttons, cameras), so a short list searched in order beats a hash table, and emptying it
    // costs nothing while a load adds hundreds of objects.
    mutable std::vector<std::pair<const std::type_info*, std::unique_ptr<AnyTyped>>> byType_;
    uint64_t contentsVersion_ = 0;
};

} // namespace engine
