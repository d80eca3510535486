#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A listener's place in a hook: it leaves when this is destroyed or reset. Safe to keep
// past the hook itself.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& o) noexcept
        : listeners_(std::move(o.listeners_)), id_(o.id_),
          remove_(std::exchange(o.remove_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            listeners_ = std::move(o.listeners_);
            id_ = o.id_;
            remove_ = std::exchange(o.remove_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto l = listeners_.lock(); l && remove_) remove_(l.get(), id_);
        listeners_.reset();
        remove_ = nullptr;
    }

private:
    template <class...> friend class Hook;
    using Remove = void (*)(void* listeners, uint64_t id);
    Subscription(std::weak_ptr<void> l, uint64_t id, Remove remove)
        : listeners_(std::move(l)), id_(id), remove_(remove) {}
    std::weak_ptr<void> listeners_;
    uint64_t id_ = 0;
    Remove remove_ = nullptr;
};

// An event with any number of listeners, called in the order they subscribed. A listener
// stays until its Subscription is destroyed (or reset); a Subscription that outlives its
// hook is harmless. A listener may subscribe or unsubscribe others while it is called: one
// that leaves is not called again, one that joins is first called on the next event.
template <class... Args> class Hook {
    struct Entry {
        uint64_t id;
        std::function<void(Args...)> fn; // empty once unsubscribed during a call
    };
    struct Listeners {
        std::vector<Entry> entries;
        uint64_t nextId = 1;
        int calling = 0;
        bool left = false; // an entry emptied during a call waits to be erased

        void remove(uint64_t id) {
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->id != id) continue;
                if (calling) {
                    it->fn = nullptr;
                    left = true;
                } else {
                    entries.erase(it);
                }
                return;
            }
        }
    };

public:
    [[nodiscard]] Subscription subscribe(std::function<void(Args...)> fn) {
        const uint64_t id = listeners_->nextId++;
        listeners_->entries.push_back({id, std::move(fn)});
        return Subscription(listeners_, id,
                            [](void* l, uint64_t i) { static_cast<Listeners*>(l)->remove(i); });
    }

    bool empty() const { return listeners_->entries.empty(); }

    void operator()(Args... args) const {
        Listeners& l = *listeners_;
        if (l.entries.empty()) return;
        ++l.calling;
        const size_t n = l.entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (!l.entries[i].fn) continue;
            // A copy: a listener that subscribes another may move the vector under it.
            auto fn = l.entries[i].fn;
            fn(args...);
        }
        if (--l.calling == 0 && l.left) {
            std::erase_if(l.entries, [](const Entry& e) { return !e.fn; });
            l.left = false;
        }
    }

private:
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

} // namespace engine
