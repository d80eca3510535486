#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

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
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& o) noexcept
            : listeners_(std::move(o.listeners_)), id_(std::exchange(o.id_, 0)) {}
        Subscription& operator=(Subscription&& o) noexcept {
            if (this != &o) {
                reset();
                listeners_ = std::move(o.listeners_);
                id_ = std::exchange(o.id_, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        void reset() {
            if (auto l = listeners_.lock()) l->remove(id_);
            listeners_.reset();
            id_ = 0;
        }

    private:
        friend class Hook;
        Subscription(std::weak_ptr<Listeners> l, uint64_t id) : listeners_(std::move(l)), id_(id) {}
        std::weak_ptr<Listeners> listeners_;
        uint64_t id_ = 0;
    };

    [[nodiscard]] Subscription subscribe(std::function<void(Args...)> fn) {
        const uint64_t id = listeners_->nextId++;
        listeners_->entries.push_back({id, std::move(fn)});
        return Subscription(listeners_, id);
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
