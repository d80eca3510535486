#pragma once
#include "arena.h"
#include "math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Core;
class GameObject;
class Scene;
class Script;

// Base of everything attached to a scene object. Owned by its object; dies with its scene.
class Component {
public:
    Component() : instanceId_(nextInstanceId_++) { ++live_; }
    virtual ~Component() { --live_; }
    // Components alive in the process: a scene load must give back all of its own.
    static long liveCount() { return live_; }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& owner() const { return *owner_; }
    // Unique for the life of the process, never reused (unlike an address).
    uint64_t instanceId() const { return instanceId_; }
    // A switched-off component ignores the engine (a disabled button takes no press).
    bool enabled = true;

    // The component as a script, or null: set by Script itself, so the commonest question
    // asked of a component (delivering contacts, running operations) costs no look-up.
    Script* asScript() const { return script_; }

private:
    friend class GameObject;
    friend class Script;
    friend struct ComponentDrop;
    template <class T> friend class WeakRef;
    GameObject* owner_ = nullptr;
    Script* script_ = nullptr;
    bool inArena_ = false; // made in its scene's arena (GameObject::add), else on the heap
    // Expires when the component is destroyed; made for the first WeakRef (few components
    // are ever held weakly, and a scene load makes hundreds).
    mutable std::shared_ptr<char> life_;
    uint64_t instanceId_;
    static inline uint64_t nextInstanceId_ = 1;
    static inline long live_ = 0;
};

// Destroys an attached component, giving back its memory if it has its own.
struct ComponentDrop {
    void operator()(Component* c) const {
        if (c->inArena_)
            c->~Component();
        else
            delete c;
    }
};
using ComponentPtr = std::unique_ptr<Component, ComponentDrop>;

// A reference to a component that may be destroyed before the holder: get() returns
// nullptr once the component is gone, never a dangling pointer.
template <class T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* c) : ptr_(c) {
        if (!c) return;
        const Component* base = c;
        if (!base->life_) base->life_ = std::make_shared<char>(0);
        life_ = base->life_;
    }
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

// dynamic_cast<T*>(c), learnt once per concrete class of component: the offset from the
// component to its T part, or that it has none. get() and getAll() run over every object's
// components many times a frame, and a dynamic_cast walks the class tree (comparing type
// names) on every call. The layout of one concrete class never changes, so the answer for
// the first component of a class holds for every other.
template <class T> T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Script>) return c->asScript();
    struct Cast {
        const std::type_info* type;
        std::ptrdiff_t offset;
        bool is;
    };
    thread_local std::vector<Cast> known;
    const std::type_info* type = &typeid(*c);
    for (const Cast& k : known)
        if (k.type == type)
            return k.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back(
        {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0, t != nullptr});
    return t;
}

// How an object got to its new position: travelling along the straight line from the old
// one (a move whose contacts are swept), put there at once (nothing on the way counts), or
// a step of a walk whose contacts were worked out when it started (MotionListener::planWalk).
enum class Motion { Placed, Swept, Walked };

// The begins of contacts a walk meets, worked out when it starts, in the order it reaches
// them: `at` is the walk's progress (0 to 1) where a begin happens, `until` the end of the
// piece of the walk it happens on, where the walker stands while it is heard. Handed out by
// MotionListener::walked as the walk comes to them; `next` is the first not handed out yet.
struct WalkContacts {
    struct Begin {
        double at, until;
        const Component* body;
        const Component* area;
    };
    std::vector<Begin> begins;
    size_t next = 0;
};

// Notified of every position change, with the world positions before and after, for the
// object and each descendant that moved with it. The trigger contacts are kept from this.
class MotionListener {
public:
    virtual ~MotionListener() = default;
    virtual void moved(GameObject& object, Vec3 from, Vec3 to, Motion how) = 0;
    // Whether the moves of `object` matter at all; asked again once the scene gains an
    // object or a component. Most moves are of objects nothing follows (a walker's children).
    virtual bool follows(const GameObject& object) {
        (void)object;
        return true;
    }
    // `object` is about to walk from where it is along the polyline `points`, reaching
    // points[i] at progress[i] (growing to 1). Its own contacts on the way are worked out
    // now, into `walk` (given empty, in the room an earlier walk's begins left); its steps
    // (Motion::Walked) then begin nothing themselves.
    virtual void planWalk(GameObject& object, const std::vector<Vec3>& points,
                          const std::vector<double>& progress, WalkContacts& walk) {
        (void)object, (void)points, (void)progress, (void)walk;
    }
    // The walk has come to `progress`: delivers the begins reached since the last call, in
    // order, before returning.
    virtual void walked(GameObject& object, WalkContacts& walk, double progress) {
        (void)object, (void)walk, (void)progress;
    }
};

class GameObject {
public:
    using Children = std::vector<GameObject*, ArenaAllocator<GameObject*>>;
    using Components = std::vector<ComponentPtr, ArenaAllocator<ComponentPtr>>;

    // `name` and `path` are kept by the scene for the object's life, and its lists and the
    // components it adds are made in `arena`, the scene's (Scene::create).
    GameObject(Scene& scene, Arena& arena, const std::string& name, const std::string& path,
               GameObject* parent, uint64_t id);
    ~GameObject() { --live_; }
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    static long liveCount() { return live_; }

    const std::string& name() const { return *name_; }
    // The tag an object has until it is given one.
    static constexpr std::string_view kNoTag = "Untagged";
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    uint64_t id() const { return id_; }
    Scene& scene() const { return *scene_; }
    Core& engine() const;

    bool activeSelf() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The object and every ancestor are active. Asked for every cover, body and press.
    bool showing() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->active_) return false;
        return true;
    }

    GameObject* parent() const { return parent_; }
    const Children& children() const { return children_; }
    const std::string& path() const { return *path_; } // names from the root, joined with "/"

    // World position; children keep their offset from the parent when it moves.
    Vec3 position() const;
    // Puts the object there at once: it begins no contact on the way or where it lands.
    void setPosition(Vec3 world) { moveTo(world, Motion::Placed); }
    // Moves it along the straight line, beginning every contact on the way (walks).
    void sweepTo(Vec3 world) { moveTo(world, Motion::Swept); }
    // A step of a planned walk (MotionListener::planWalk): the object's own contacts come from
    // the plan; its children, which move with it, are swept.
    void walkTo(Vec3 world) { moveTo(world, Motion::Walked); }
    // Whether anything that moves with it (a descendant) is followed by `l`: a move tells it.
    bool carriesFollowed(MotionListener& l);

    template <class T, class... Args> T& add(Args&&... args) {
        T* c = new (arena_->take(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
        static_cast<Component*>(c)->inArena_ = true;
        place(ComponentPtr(c));
        return *c;
    }
    void attach(std::unique_ptr<Component> c) { place(ComponentPtr(c.release())); }
    // Room for what a scene file gives the object, so building it does not regrow lists.
    void reserve(size_t components, size_t children) {
        components_.reserve(components);
        children_.reserve(children);
    }

    template <class T> T* get() const {
        for (auto& c : components_)
            if (T* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    const Components& components() const { return components_; }

private:
    void place(ComponentPtr c);
    void moveTo(Vec3 world, Motion how);
    void notifyMoved(Vec3 delta, Motion how);
    // Brings heard_ and carries_ up to date with the listener and the scene's contents.
    void askListener(MotionListener& l);
    void listen(MotionListener& l); // asks it afresh, and each descendant where it must

    Scene* scene_;
    Arena* arena_;
    const std::string* name_;
    const std::string* path_;
    std::string tag_{kNoTag};
    bool active_ = true;
    GameObject* parent_;
    Children children_;
    Vec3 local_;
    uint64_t id_;
    // What the scene's motion listener answered to follows() for this object (heard_) and
    // for any of its descendants (carries_), and when it was asked. A walking piece's
    // children are followed by nothing, and so its moves skip them.
    const MotionListener* heardBy_ = nullptr;
    uint64_t heardAt_ = 0;
    bool heard_ = true;
    bool carries_ = true;
    Components components_;
    static inline long live_ = 0;
};

} // namespace engine
