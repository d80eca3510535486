#include "json_tree.h"

#include "json_keys.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace scene_data {

namespace {

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[c] = c != '"' && c != '\\';
    return t;
}();

constexpr std::array<bool, 256> kSpace = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\n'] = t['\r'] = t['\t'] = true;
    return t;
}();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// Reads without recursion: the entries of the containers at one depth go to that depth's level,
// where each container's stand together as they are read (one container at a depth is open at a
// time), so that none is copied when it closes.
//
// The text it reads is a std::string's, followed by a NUL: a scan for bytes of one kind
// stops there without a check of the end. (The reading walks a local pointer: through a
// member, every byte written could be the pointer itself.)
class JsonTree::Reader {
    static_assert(std::is_trivial_v<Node>);

public:
    Reader(JsonTree& tree, int maxDepth, size_t maxValues)
        : tree_(tree), text_(tree.text_), end_(text_.data() + text_.size()), maxDepth_(maxDepth),
          maxValues_(maxValues), levels_(tree.levels_) {
        levels_.reserve(16);
        levels_.emplace_back().reserve(1); // the root's
        // Sized for a scene file, where a value takes about 14 bytes and a third of them are
        // at one depth, so that no level grows (a copy of all it holds).
        levelSize_ = std::max<size_t>(64, text_.size() / 40);
    }

    bool document() {
        const char* p = text_.data();
        if (end_ - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3; // a BOM
        p = space(p);
        // Counted in locals: a store into a node could be a store into a member.
        size_t values = 0;
        const size_t maxValues = maxValues_;
        uint32_t id = 0;
        std::vector<Node>* entries = &levels_[0]; // where the next value goes
        Open* open = nullptr;                     // the innermost container open
        for (;;) {
            const char* key = nullptr; // the value's name, in an object
            uint32_t keySize = 0;
            if (open && open->object && !member(*open, p, key, keySize)) return false;
            Node& n = entries->emplace_back();
            n.key = key;
            n.keySize = keySize;
            n.id = id++;
            switch (*p) {
            case '{':
            case '[': {
                const bool object = *p == '{';
                const size_t depth = open_.size() + 1;
                if (static_cast<int>(depth) > maxDepth_ || ++values > maxValues) return false;
                n.type = object ? Type::Object : Type::Array;
                const auto self = static_cast<uint32_t>(entries->size() - 1);
                const auto first = static_cast<uint32_t>(level(depth).size());
                p = space(p + 1);
                if (*p == (object ? '}' : ']')) { // empty: nothing to check
                    ++p;
                    n.first = first;
                    entries = &levels_[depth - 1]; // where level() may have moved it
                    break;
                }
                open_.push_back(
                    {static_cast<uint32_t>(depth - 1), self, first, object, false, 0, 0, 0});
                open = &open_.back();
                entries = &levels_[depth];
                continue; // to its first entry
            }
            case '"': {
                std::string_view raw, s;
                bool escaped = false;
                if (!string(p, raw, s, escaped)) return false;
                n.type = Type::String;
                n.chars = s.data();
                n.count = static_cast<uint32_t>(s.size());
                break;
            }
            case 't':
                if (!literal(p, "true")) return false;
                n.type = Type::Boolean;
                n.boolean = true;
                break;
            case 'f':
                if (!literal(p, "false")) return false;
                n.type = Type::Boolean;
                n.boolean = false;
                break;
            case 'n':
                if (!literal(p, "null")) return false;
                break;
            default:
                if (!number(p, n)) return false;
            }
            // What follows a value: the next entry, or the end of containers.
            for (;;) {
                if (!open) return end(p);
                p = space(p);
                if (*p == ',') {
                    if (++values > maxValues) return false;
                    p = space(p + 1);
                    break;
                }
                if (*p != (open->object ? '}' : ']')) return false;
                ++p;
                if (!close(entries)) return false;
                open = open_.empty() ? nullptr : &open_.back();
            }
        }
    }

    // Each container pointing at its entries, now that no level grows.
    void lay() {
        for (size_t i = 0; i + 1 < levels_.size(); ++i) {
            const Node* below = levels_[i + 1].data();
            for (Node& n : levels_[i])
                if (n.type == Type::Array || n.type == Type::Object) n.entries = below + n.first;
        }
    }

private:
    struct Open {
        uint32_t level; // of the container's node
        uint32_t self;  // its node there
        uint32_t first; // its first entry, in the level below
        bool object;
        bool escaped;  // a member's name: its members' names as written are in raws_
        uint32_t raws; // where its names start in raws_, once escaped
        // A bit of each name as written, from its length and first byte: two names that
        // differ there are not the same, so most objects compare no two names in full.
        uint64_t seen;
        uint64_t alike; // the bits of `seen` that two names share
    };

    std::vector<Node>& level(size_t depth) {
        if (depth == levels_.size()) levels_.emplace_back().reserve(levelSize_);
        return levels_[depth];
    }

    static const char* space(const char* p) {
        while (kSpace[static_cast<unsigned char>(*p)]) // the NUL after the text stops it
            ++p;
        return p;
    }

    // After the root value: the end of the text, or a NUL there.
    bool end(const char* p) {
        p = space(p);
        if (p == end_) return true;
        // The library takes a NUL byte after the value for the end of the text; the checks of
        // the whole text (the limits, a key written twice) still read what follows it.
        return *p == '\0' && beyondLimits(text_, maxDepth_, maxValues_).empty() &&
               !repeatedKey(text_);
    }

    template <size_t N> bool literal(const char*& p, const char (&word)[N]) {
        if (static_cast<size_t>(end_ - p) < N - 1 || std::memcmp(p, word, N - 1) != 0) return false;
        p += N - 1;
        return true;
    }

    // A member's name, its colon and the spaces around, from the opening quote.
    [[gnu::always_inline]] bool member(Open& o, const char*& p, const char*& key,
                                       uint32_t& keySize) {
        std::string_view raw, name;
        bool escaped = false;
        if (*p != '"' || !string(p, raw, name, escaped)) return false;
        key = name.data();
        keySize = static_cast<uint32_t>(name.size());
        if (escaped && !o.escaped) {
            // From here a name as written may differ from the name; those before read as written.
            o.escaped = true;
            o.raws = static_cast<uint32_t>(raws_.size());
            const std::vector<Node>& entries = levels_[o.level + 1];
            for (size_t i = o.first; i < entries.size(); ++i)
                raws_.push_back(entries[i].name());
        }
        if (o.escaped) raws_.push_back(raw);
        const uint64_t bit = nameBit(raw);
        o.alike |= o.seen & bit;
        o.seen |= bit;
        p = space(p);
        if (*p != ':') return false;
        p = space(p + 1);
        return true;
    }

    // The innermost container is read to its end, its entries the last of `entries`, which
    // then points at the level of the container.
    [[gnu::always_inline]] bool close(std::vector<Node>*& entries) {
        const Open o = open_.back();
        open_.pop_back();
        if (o.object) {
            if (o.escaped) {
                if (o.alike && writtenTwice(raws_.data() + o.raws, raws_.size() - o.raws))
                    return false;
                raws_.resize(o.raws);
                keepLastOfEachKey(*entries, o.first);
            } else if (o.alike) {
                // Only names that share a bit with another can be the same.
                std::vector<std::string_view>& names = names_;
                names.clear();
                for (size_t i = o.first; i < entries->size(); ++i)
                    if (nameBit((*entries)[i].name()) & o.alike)
                        names.push_back((*entries)[i].name());
                if (writtenTwice(names.data(), names.size())) return false;
            }
        }
        const auto count = static_cast<uint32_t>(entries->size() - o.first);
        entries = &levels_[o.level];
        Node& n = (*entries)[o.self];
        n.first = o.first;
        n.count = count;
        return true;
    }

    // A name's bit of Open::seen. (The byte after an empty name is its closing quote.)
    static uint64_t nameBit(std::string_view raw) {
        return uint64_t{1} << ((raw.size() * 7 + uint8_t(raw.data()[0])) & 63);
    }

    // Two members spelled the same way (what repeatedKey rejects).
    static bool writtenTwice(const std::string_view* raws, size_t n) {
        if (n <= 32) {
            for (size_t i = 1; i < n; ++i)
                for (size_t j = 0; j < i; ++j)
                    if (raws[i] == raws[j]) return true;
            return false;
        }
        std::vector<std::string_view> sorted(raws, raws + n);
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }

    // Two spellings of one name ("a" and "\u0061"): the library keeps the value written last.
    static void keepLastOfEachKey(std::vector<Node>& entries, size_t start) {
        const auto from = entries.begin() + static_cast<std::ptrdiff_t>(start);
        std::stable_sort(from, entries.end(),
                         [](const Node& a, const Node& b) { return a.name() < b.name(); });
        auto out = from;
        for (auto it = from; it != entries.end(); ++it) {
            if (out != from && std::prev(out)->name() == it->name())
                *std::prev(out) = *it;
            else
                *out++ = *it;
        }
        entries.erase(out, entries.end());
    }

    // The first byte from `q` on that a string does not hold as it is.
    static const char* plain(const char* q) {
        while (kPlain[static_cast<unsigned char>(*q)]) // the NUL after the text stops it
            ++q;
        return q;
    }

    // From the opening quote: `raw` is what stands between the quotes, `s` what it spells.
    // Most strings are plain ASCII to the quote and read in one scan.
    bool string(const char*& p, std::string_view& raw, std::string_view& s, bool& escaped) {
        const char* start = p + 1;
        const char* q = plain(start);
        if (*q == '"') {
            raw = s = {start, static_cast<size_t>(q - start)};
            escaped = false;
            p = q + 1;
            return true;
        }
        return stringWithEscapes(p, start, raw, s, escaped);
    }

    bool stringWithEscapes(const char*& at, const char* start, std::string_view& raw,
                           std::string_view& s, bool& escaped) {
        const char* p = start;
        const char* copied = start; // the text before this is in `decoded`
        std::string* decoded = nullptr;
        for (;;) {
            p = plain(p);
            if (p == end_) return false;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') break;
            if (c == '\\') {
                if (!decoded) decoded = &tree_.own_.emplace_back();
                decoded->append(copied, p);
                if (!escape(p, *decoded)) return false;
                copied = p;
            } else if (c < 0x20 || !utf8(p)) {
                return false;
            }
        }
        raw = {start, static_cast<size_t>(p - start)};
        if (decoded) {
            decoded->append(copied, p);
            s = *decoded;
        } else {
            s = raw;
        }
        escaped = decoded != nullptr;
        at = p + 1;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes.
    bool utf8(const char*& p) const {
        const auto c = static_cast<unsigned char>(*p);
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the byte after the first
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F; // nothing beyond U+10FFFF
        } else {
            return false;
        }
        if (end_ - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return false;
        }
        p += more + 1;
        return true;
    }

    int hex4(const char*& p) const {
        if (end_ - p < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v += c - '0';
            else if (c >= 'a' && c <= 'f')
                v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v += c - 'A' + 10;
            else
                return -1;
        }
        return v;
    }

    bool escape(const char*& p, std::string& out) const {
        if (end_ - p < 2) return false;
        const char e = p[1];
        p += 2;
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out += e;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u': {
            int cp = hex4(p);
            if (cp < 0) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                p += 2;
                const int low = hex4(p);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                cp = ((cp - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                return false;
            }
            appendUtf8(out, static_cast<uint32_t>(cp));
            return true;
        }
        default:
            return false;
        }
    }

    // A number into `n`. Past the text's end stands its NUL, which no test here takes.
    bool number(const char*& at, Node& n) const {
        const char* p = at;
        const char* start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (!isDigit(*p)) return false;
        // The integer part's value as it is read: nineteen digits always fit in 64 bits.
        uint64_t value = 0;
        const char* digits = p;
        if (*p == '0') {
            ++p;
        } else {
            while (isDigit(*p))
                value = value * 10 + static_cast<uint64_t>(*p++ - '0');
        }
        if (*p != '.' && *p != 'e' && *p != 'E') {
            at = p;
            // As strtoull / strtoll read it; beyond 64 bits it is read as floating point.
            uint64_t v = value;
            bool fits = true;
            if (p - digits > 19) {
                v = 0;
                for (const char* d = digits; d < p && fits; ++d) {
                    const auto digit = static_cast<uint64_t>(*d - '0');
                    fits = v <= (UINT64_MAX - digit) / 10;
                    v = v * 10 + digit;
                }
            }
            if (fits && !negative) {
                n.type = Type::Unsigned;
                n.unsignedInteger = v;
                return true;
            }
            if (fits && v <= static_cast<uint64_t>(INT64_MAX) + 1) {
                n.type = Type::Integer;
                n.integer = static_cast<int64_t>(0 - v);
                return true;
            }
            return floating(start, p, n);
        }
        // The digits as one integer and a power of ten, while both are small enough.
        uint64_t mantissa = value;
        auto significant = p - digits;
        int scale = 0;
        if (*p == '.') {
            if (!isDigit(*++p)) return false;
            const char* fraction = p;
            while (isDigit(*p))
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            significant += p - fraction;
            scale = -static_cast<int>(std::min<std::ptrdiff_t>(p - fraction, 1000));
        }
        if (*p == 'e' || *p == 'E') {
            ++p;
            const bool down = *p == '-';
            if (*p == '+' || *p == '-') ++p;
            if (!isDigit(*p)) return false;
            int e = 0;
            while (isDigit(*p)) {
                if (e < 100000) e = e * 10 + (*p - '0');
                ++p;
            }
            scale += down ? -e : e;
        }
        at = p;
        if (significant <= 19 && mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
            // Both exact as doubles: one rounding, as strtod's.
            double d = static_cast<double>(mantissa);
            d = scale < 0 ? d / kTens[-scale] : d * kTens[scale];
            n.type = Type::Float;
            n.floating = negative ? -d : d;
            return true;
        }
        return floating(start, p, n);
    }

    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // strtod of the number with the locale's decimal point, as the library reads one.
    static bool floating(const char* from, const char* to, Node& n) {
        const lconv* loc = std::localeconv();
        const char point =
            loc && loc->decimal_point && *loc->decimal_point ? *loc->decimal_point : '.';
        std::string s(from, to);
        std::replace(s.begin(), s.end(), '.', point);
        const double d = std::strtod(s.c_str(), nullptr);
        if (!std::isfinite(d)) return false; // the library calls it out of range
        n.type = Type::Float;
        n.floating = d;
        return true;
    }

    JsonTree& tree_;
    const std::string_view text_;
    const char* end_;
    const int maxDepth_;
    const size_t maxValues_;
    size_t levelSize_;
    std::vector<std::vector<Node>>& levels_;
    std::vector<Open> open_;             // the containers open, the outermost first
    std::vector<std::string_view> raws_; // the names as written of open objects' members
    std::vector<std::string_view> names_;
};

bool JsonTree::parse(std::string text, int maxDepth, size_t maxValues) {
    levels_.clear();
    root_ = nullptr;
    own_.clear();
    text_ = std::move(text);
    Reader reader(*this, maxDepth, maxValues);
    if (reader.document()) {
        reader.lay();
        root_ = levels_[0].data();
        return true;
    }
    levels_.clear();
    own_.clear();
    return false;
}

const char* JsonTree::Value::typeName() const {
    switch (type()) {
    case Type::Null:
        return "null";
    case Type::Boolean:
        return "boolean";
    case Type::String:
        return "string";
    case Type::Array:
        return "array";
    case Type::Object:
        return "object";
    default:
        return "number";
    }
}

size_t JsonTree::Value::indexOf(std::string_view key, size_t from) const {
    if (!isObject()) return size(); // an array's elements have no names
    const Node* e = n_->entries;
    const size_t count = n_->count;
    for (size_t i = from; i < count; ++i)
        if (e[i].is(key)) return i;
    for (size_t i = 0; i < from && i < count; ++i)
        if (e[i].is(key)) return i;
    return count;
}

std::optional<JsonTree::Value> JsonTree::Value::find(std::string_view key) const {
    const size_t i = indexOf(key);
    if (i == size()) return std::nullopt;
    return (*this)[i];
}

} // namespace scene_data
