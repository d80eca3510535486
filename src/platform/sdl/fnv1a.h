#pragma once
// FNV-1a over 64 bits: the keys of cached textures and the signatures of drawn items.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace sdl {

struct Fnv1a {
    uint64_t h = 0xcbf29ce484222325ULL;

    void bytes(std::string_view data) {
        for (unsigned char b : data)
            h = (h ^ b) * 0x100000001b3ULL;
    }
    // A plain value, byte by byte as it lies in memory (a pointer is its address).
    // NOLINTBEGIN(bugprone-sizeof-expression)
    template <class T> void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes(std::string_view(raw, sizeof(T)));
    }
    // NOLINTEND(bugprone-sizeof-expression)
    // A string with its length, so that two strings never run into each other.
    void add(const std::string& s) {
        add(s.size());
        bytes(s);
    }
};

} // namespace sdl
