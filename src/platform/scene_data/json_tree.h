#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scene_data {

// A JSON document read into one flat array of small nodes, for a scene file: every process of
// one match reads the board once, and a tree of maps and strings cost it 20 M instructions. It
// reads what nlohmann::json reads, to the same values (integers, unsigned integers and floating
// point kept apart the same way, the last of two keys that differ only in their escapes), and
// takes nothing more: a text it refuses goes to that library, which says what is wrong.
//
// The tree keeps the text it read; names and strings without escapes are places in it.
class JsonTree {
public:
    enum class Type : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

private:
    // A value, with its name when it is an object's member: 16 bytes, so that a scene's tree
    // touches few pages. Names and strings are counted from the tree's text, a container's
    // entries (which stand together) from its first node. Trivial: a copy is of its bytes.
    struct Node {
        struct Span {
            uint32_t at;   // a string's first byte in the text, a container's first entry
            uint32_t size; // its bytes, or its entries
        };
        union {
            Span span;
            bool boolean;
            int64_t integer;
            uint64_t unsignedInteger;
            double floating;
        };
        uint32_t key;     // where its name starts in the text
        uint32_t keyType; // the name's bytes above the type's three bits
        Type type() const { return static_cast<Type>(keyType & 7); }
        uint32_t keySize() const { return keyType >> 3; }
    };

public:
    // One value of the tree; a view, valid while the tree is.
    class Value {
    public:
        Type type() const { return n_->type(); }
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
        size_t size() const { return isArray() || isObject() ? n_->span.size : 0; }
        Value operator[](size_t i) const { return Value(entries() + i, t_); }
        std::string_view key(size_t i) const { return t_->name(entries()[i]); }
        bool keyIs(size_t i, std::string_view key) const { return t_->is(entries()[i], key); }
        std::optional<Value> find(std::string_view key) const;
        // The member of this name, or size() if there is none; the search starts at member
        // `from` (where the caller expects it) and goes round.
        size_t indexOf(std::string_view key, size_t from = 0) const;

        std::string_view string() const { return {t_->chars_ + n_->span.at, n_->span.size}; }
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
        // Tells values apart: one number a value of the tree, the root's 0.
        uint32_t id() const { return static_cast<uint32_t>(n_ - t_->nodes_.get()); }

    private:
        friend class JsonTree;
        Value(const Node* n, const JsonTree* t) : n_(n), t_(t) {}
        const Node* entries() const { return t_->nodes_.get() + n_->span.at; }
        const Node* n_;
        const JsonTree* t_;
    };

    JsonTree() = default;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    // A text for the tree to keep: a string's, or `size` bytes followed by a NUL (a file read
    // into storage of its own, not zeroed first).
    class Text {
    public:
        Text(std::string text) : string_(std::move(text)), size_(string_.size()) {}
        Text(std::unique_ptr<char[]> bytes, size_t size) : bytes_(std::move(bytes)), size_(size) {}
        size_t size() const { return size_; }

    private:
        friend class JsonTree;
        std::string string_;
        std::unique_ptr<char[]> bytes_;
        size_t size_;
    };

    // Reads `text`, which the tree keeps, as one JSON value (which, as for the library, a NUL
    // byte may end). False, keeping no value but the text, if it is not JSON, if it nests deeper
    // than `maxDepth` or holds more than `maxValues` containers and commas, or if one object has
    // a key written twice the same way (json_keys.h): what a scene file may not be. A text of
    // 512 MB or more, beyond what a node can count, is refused too.
    bool parse(std::string text, int maxDepth, size_t maxValues);
    bool parse(Text text, int maxDepth, size_t maxValues);
    Value root() const { return Value(nodes_.get(), this); }
    // What was read last (to say what is wrong with a text it refused).
    std::string_view text() const { return {chars_, size_}; }

private:
    class Reader;
    std::string_view name(const Node& n) const { return {chars_ + n.key, n.keySize()}; }
    // Names are short: compared a word at a time in place (the first and the last word,
    // which overlap for most), not through a call.
    bool is(const Node& n, std::string_view k) const {
        const size_t size = k.size();
        if (size != n.keySize()) return false;
        const auto load = [](const char* p, auto word) {
            std::memcpy(&word, p, sizeof word);
            return word;
        };
        const char* a = chars_ + n.key;
        const char* b = k.data();
        if (size >= 8 && size <= 16)
            return load(a, uint64_t{}) == load(b, uint64_t{}) &&
                   load(a + size - 8, uint64_t{}) == load(b + size - 8, uint64_t{});
        if (size >= 4 && size < 8)
            return load(a, uint32_t{}) == load(b, uint32_t{}) &&
                   load(a + size - 4, uint32_t{}) == load(b + size - 4, uint32_t{});
        if (size > 16) return std::memcmp(a, b, size) == 0;
        for (size_t i = 0; i < size; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    // The text; strings with escapes are written, as they read, after its NUL.
    Text text_{std::string()};
    const char* chars_ = "";
    size_t size_ = 0;
    // The root first; a container's entries stand together, in the order they are written.
    std::unique_ptr<Node[]> nodes_;
};

} // namespace scene_data
