#pragma once
#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace engine {

// Room handed out in order from large blocks and given back all at once, when its owner goes:
// a scene's objects, their lists and their components are made together and die together, and
// a board of 430 objects and 500 components then costs a few allocations, not thousands.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* take(size_t bytes, size_t align) {
        // A block for it must hold its alignment's slack too.
        if (bytes > std::numeric_limits<size_t>::max() - align) throw std::bad_alloc();
        void* at = next_;
        size_t room = static_cast<size_t>(end_ - next_);
        if (!next_ || !std::align(align, bytes, at, room)) {
            grow(bytes + align);
            at = next_;
            room = static_cast<size_t>(end_ - next_);
            std::align(align, bytes, at, room);
        }
        next_ = static_cast<std::byte*>(at) + bytes;
        return at;
    }

private:
    static constexpr size_t kBlock = 32 * 1024;
    void grow(size_t atLeast) {
        const size_t size = std::max(kBlock, atLeast);
        blocks_.emplace_back(new std::byte[size]); // not zeroed: what is made there sets itself
        next_ = blocks_.back().get();
        end_ = next_ + size;
    }
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
};

// A standard allocator over an arena: what a list gives back on growing stays taken until the
// arena goes (a list of a scene's object only grows, and most never do once the scene is built).
template <class T> struct ArenaAllocator {
    using value_type = T;
    Arena* arena;
    explicit ArenaAllocator(Arena& a) : arena(&a) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}
    T* allocate(size_t n) {
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the lists of pointers are lists of T = U*
        return static_cast<T*>(arena->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, size_t) {}
    template <class U> bool operator==(const ArenaAllocator<U>& o) const {
        return arena == o.arena;
    }
};

} // namespace engine
