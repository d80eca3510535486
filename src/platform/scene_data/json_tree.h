#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scene_data {

// A JSON document read into flat arrays, one a depth, for a scene file: every process of one
// match reads the board once, and a tree of maps and strings cost it 20 M instructions. It reads
// what nlohmann::json reads, to the same values (integers, unsigned integers and floating point
// kept apart the same way, the last of two keys that differ only in their escapes), and takes
// nothing more: a text it refuses goes to that library, which says what is wrong.
//
// The tree keeps its own copy of the text, which strings without escapes point into.
class JsonTree {
public:
    enum class Type : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

private:
    // A value, with its name when it is an object's member. Trivial, so that a level grows
    // by a copy of its bytes; a new one is all zeros.
    struct Node {
        const char* key;
        union {
            uint32_t first;      // a container's first entry in the level below, as it reads
            const Node* entries; // and once the document is read
            const char* chars;
            bool boolean;
            int64_t integer;
            uint64_t unsignedInteger;
            double floating;
        };
        uint32_t keySize;
        uint32_t count; // entries of a container, bytes of a string
        Type type;
        uint32_t id; // the value's place in the text, the root's 0
        std::string_view name() const { return {key, keySize}; }
        // Names are short: compared a word at a time in place (the first and the last word,
        // which overlap for most), not through a call.
        bool is(std::string_view k) const {
            const size_t n = k.size();
            if (n != keySize) return false;
            const auto load = [](const char* p, auto word) {
                std::memcpy(&word, p, sizeof word);
                return word;
            };
            const char* a = key;
            const char* b = k.data();
            if (n >= 8 && n <= 16)
                return load(a, uint64_t{}) == load(b, uint64_t{}) &&
                       load(a + n - 8, uint64_t{}) == load(b + n - 8, uint64_t{});
            if (n >= 4 && n < 8)
                return load(a, uint32_t{}) == load(b, uint32_t{}) &&
                       load(a + n - 4, uint32_t{}) == load(b + n - 4, uint32_t{});
            if (n > 16) return std::memcmp(a, b, n) == 0;
            for (size_t i = 0; i < n; ++i)
                if (a[i] != b[i]) return false;
            return true;
        }
    };

public:
    // One value of the tree; a view, valid while the tree is.
    class Value {
    public:
        Type type() const { return n_->type; }
        bool isNull() const { return type() == Type::Null; }
        bool isBoolean() const { return type() == Type::Boolean; }
        bool isNumber() const { return isInteger() || type() == Type::Float; }
        bool isInteger() const { return type() == Type::Integer || isUnsigned(); }
        bool isUnsigned() const { return type() == Type::Unsigned; }
        bool isString() const { return type() == Type::String; }
        bool isArray() const { return type() == Type::Array; }
        bool isObject() const { return type() == Type::Object; }
        // "object", "number", ... as the library names them in its messages.
        const char* typeName() const;

        // Entries of an array or an object: an element, or a member's value and key.
        size_t size() const { return isArray() || isObject() ? n_->count : 0; }
        Value operator[](size_t i) const { return Value(n_->entries + i); }
        std::string_view key(size_t i) const { return n_->entries[i].name(); }
        bool keyIs(size_t i, std::string_view key) const { return n_->entries[i].is(key); }
        std::optional<Value> find(std::string_view key) const;
        // The member of this name, or size() if there is none; the search starts at member
        // `from` (where the caller expects it) and goes round.
        size_t indexOf(std::string_view key, size_t from = 0) const;

        std::string_view string() const { return {n_->chars, n_->count}; }
        bool boolean() const { return n_->boolean; }
        double number() const { // any number
            switch (type()) {
            case Type::Unsigned:
                return static_cast<double>(n_->unsignedInteger);
            case Type::Integer:
                return static_cast<double>(n_->integer);
            default:
                return n_->floating;
            }
        }
        int64_t integer() const { // an integer, an unsigned one as the same bits
            return isUnsigned() ? static_cast<int64_t>(n_->unsignedInteger) : n_->integer;
        }
        // Tells values apart: one number a value of the tree.
        uint32_t id() const { return n_->id; }

    private:
        friend class JsonTree;
        explicit Value(const Node* n) : n_(n) {}
        const Node* n_;
    };

    JsonTree() = default;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    // Reads `text`, which the tree keeps, as one JSON value (which, as for the library, a NUL
    // byte may end). False, keeping no value but the text, if it is not JSON, if it nests deeper
    // than `maxDepth` or holds more than `maxValues` containers and commas, or if one object has
    // a key written twice the same way (json_keys.h): what a scene file may not be.
    bool parse(std::string text, int maxDepth, size_t maxValues);
    Value root() const { return Value(root_); }
    // What was read last (to say what is wrong with a text it refused).
    std::string_view text() const { return text_; }

private:
    class Reader;
    std::string text_; // what the nodes point into
    // The values at each depth, the root alone at the first: a container's entries stand
    // together in the level below its own.
    std::vector<std::vector<Node>> levels_;
    const Node* root_ = nullptr;
    std::deque<std::string> own_; // strings with escapes, as they read
};

} // namespace scene_data
