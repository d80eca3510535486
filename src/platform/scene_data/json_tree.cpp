#include "json_tree.h"

#include "json_keys.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// The text it reads is a std::string's, followed by a NUL: a scan for bytes of one kind
// stops there without a check of the end.
class JsonTree::Reader {
public:
    Reader(JsonTree& tree, const std::string& text, int maxDepth, size_t maxValues)
        : tree_(tree), text_(text), p_(text.data()), end_(text.data() + text.size()),
          maxDepth_(maxDepth), maxValues_(maxValues) {}

    bool document() {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3; // a BOM
        space();
        if (!value(0)) return false;
        space();
        if (p_ == end_) return true;
        // The library takes a NUL byte after the value for the end of the text; the checks of
        // the whole text (the limits, a key written twice) still read what follows it.
        return *p_ == '\0' && beyondLimits(text_, maxDepth_, maxValues_).empty() &&
               !repeatedKey(text_);
    }

private:
    // (The loops walk a local pointer: through p_, every byte read could be p_ itself.)
    void space() {
        const char* p = p_;
        while (kSpace[static_cast<unsigned char>(*p)]) // the NUL after the text stops it
            ++p;
        p_ = p;
    }

    uint32_t add(Type type) {
        tree_.nodes_.emplace_back().type = type;
        return static_cast<uint32_t>(tree_.nodes_.size() - 1);
    }
    Node& at(uint32_t n) { return tree_.nodes_[n]; }

    bool value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"': {
            std::string_view raw, s;
            bool escaped = false;
            if (!string(raw, s, escaped)) return false;
            Node& n = at(add(Type::String));
            n.chars = s.data();
            n.count = static_cast<uint32_t>(s.size());
            return true;
        }
        case 't':
            return literal("true", Type::Boolean, true);
        case 'f':
            return literal("false", Type::Boolean, false);
        case 'n':
            return literal("null", Type::Null, false);
        default:
            return number();
        }
    }

    bool literal(std::string_view word, Type type, bool b) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        at(add(type)).boolean = b;
        return true;
    }

    // The entries from `start` of the scratch list become the container's.
    void close(uint32_t self, size_t start) {
        auto& entries = tree_.entries_;
        Node& n = at(self);
        n.first = static_cast<uint32_t>(entries.size());
        n.count = static_cast<uint32_t>(scratch_.size() - start);
        entries.insert(entries.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(start),
                       scratch_.end());
        scratch_.resize(start);
    }

    bool opened(int depth) { return depth <= maxDepth_ && ++values_ <= maxValues_; }
    bool comma() { return ++values_ <= maxValues_; }

    bool array(int depth) {
        if (!opened(depth)) return false;
        const uint32_t self = add(Type::Array);
        const size_t start = scratch_.size();
        ++p_;
        space();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                const auto node = static_cast<uint32_t>(tree_.nodes_.size());
                if (!value(depth)) return false;
                scratch_.push_back({nullptr, 0, node});
                space();
                if (p_ == end_) return false;
                if (*p_ == ']') {
                    ++p_;
                    break;
                }
                if (*p_ != ',' || !comma()) return false;
                ++p_;
                space();
            }
        }
        close(self, start);
        return true;
    }

    bool object(int depth) {
        if (!opened(depth)) return false;
        const uint32_t self = add(Type::Object);
        const size_t start = scratch_.size();
        bool escaped = false;
        // A bit of each name as written, from its length and first byte: two names that differ
        // there are not the same, so most objects compare no two names in full.
        uint64_t seen = 0;
        bool alike = false;
        ++p_;
        space();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                Entry e;
                std::string_view raw, key;
                bool keyEscaped = false;
                if (p_ == end_ || *p_ != '"' || !string(raw, key, keyEscaped)) return false;
                e.key = key.data();
                e.keySize = static_cast<uint32_t>(key.size());
                escaped = escaped || keyEscaped;
                const uint64_t bit =
                    uint64_t{1} << ((raw.size() * 7 + (raw.empty() ? 0 : uint8_t(raw[0]))) & 63);
                alike = alike || (seen & bit);
                seen |= bit;
                space();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                space();
                e.node = static_cast<uint32_t>(tree_.nodes_.size());
                if (!value(depth)) return false;
                scratch_.push_back(e);
                raws_.push_back(raw);
                space();
                if (p_ == end_) return false;
                if (*p_ == '}') {
                    ++p_;
                    break;
                }
                if (*p_ != ',' || !comma()) return false;
                ++p_;
                space();
            }
        }
        const size_t raws = raws_.size() - (scratch_.size() - start);
        if (alike && writtenTwice(raws)) return false;
        if (escaped) keepLastOfEachKey(start);
        raws_.resize(raws);
        close(self, start);
        return true;
    }

    // Two members spelled the same way (what repeatedKey rejects), of an object where two
    // names share a bit (above).
    bool writtenTwice(size_t start) const {
        const size_t n = raws_.size() - start;
        if (n <= 32) {
            for (size_t i = start + 1; i < raws_.size(); ++i)
                for (size_t j = start; j < i; ++j)
                    if (raws_[i] == raws_[j]) return true;
            return false;
        }
        std::vector<std::string_view> raws(raws_.begin() + static_cast<std::ptrdiff_t>(start),
                                           raws_.end());
        std::sort(raws.begin(), raws.end());
        return std::adjacent_find(raws.begin(), raws.end()) != raws.end();
    }

    // Two spellings of one name ("a" and "\u0061"): the library keeps the value written last.
    void keepLastOfEachKey(size_t start) {
        const auto from = scratch_.begin() + static_cast<std::ptrdiff_t>(start);
        std::stable_sort(from, scratch_.end(),
                         [](const Entry& a, const Entry& b) { return a.name() < b.name(); });
        auto out = from;
        for (auto it = from; it != scratch_.end(); ++it) {
            if (out != from && std::prev(out)->name() == it->name())
                std::prev(out)->node = it->node;
            else
                *out++ = *it;
        }
        scratch_.erase(out, scratch_.end());
    }

    // From the opening quote: `raw` is what stands between the quotes, `s` what it spells.
    // Most strings are plain ASCII to the quote and read in one scan.
    bool string(std::string_view& raw, std::string_view& s, bool& escaped) {
        const char* start = ++p_;
        const char* p = start;
        while (kPlain[static_cast<unsigned char>(*p)]) // the NUL after the text stops it
            ++p;
        if (*p == '"') {
            raw = s = {start, static_cast<size_t>(p - start)};
            escaped = false;
            p_ = p + 1;
            return true;
        }
        return stringWithEscapes(start, raw, s, escaped);
    }

    bool stringWithEscapes(const char* start, std::string_view& raw, std::string_view& s,
                           bool& escaped) {
        p_ = start;
        const char* copied = start; // the text before this is in `decoded`
        std::string* decoded = nullptr;
        for (;;) {
            const char* p = p_;
            while (kPlain[static_cast<unsigned char>(*p)]) // the NUL after the text stops it
                ++p;
            p_ = p;
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c == '\\') {
                if (!decoded) decoded = &tree_.own_.emplace_back();
                decoded->append(copied, p_);
                if (!escape(*decoded)) return false;
                copied = p_;
            } else if (c < 0x20 || !utf8()) {
                return false;
            }
        }
        raw = {start, static_cast<size_t>(p_ - start)};
        if (decoded) {
            decoded->append(copied, p_);
            s = *decoded;
        } else {
            s = raw;
        }
        escaped = decoded != nullptr;
        ++p_;
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes.
    bool utf8() {
        const auto c = static_cast<unsigned char>(*p_);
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
        if (end_ - p_ <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto b = static_cast<unsigned char>(p_[i]);
            if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return false;
        }
        p_ += more + 1;
        return true;
    }

    int hex4() {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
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

    bool escape(std::string& out) {
        if (end_ - p_ < 2) return false;
        const char e = p_[1];
        p_ += 2;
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
            int cp = hex4();
            if (cp < 0) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                p_ += 2;
                const int low = hex4();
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

    bool number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !isDigit(*p_)) return false;
        // The integer part's value as it is read: nineteen digits always fit in 64 bits.
        uint64_t value = 0;
        const char* digits = p_;
        if (*p_ == '0') {
            ++p_;
        } else {
            const char* p = p_;
            while (isDigit(*p)) // the NUL after the text stops it
                value = value * 10 + static_cast<uint64_t>(*p++ - '0');
            p_ = p;
        }
        bool fraction = false;
        if (p_ < end_ && *p_ == '.') {
            fraction = true;
            if (++p_ == end_ || !isDigit(*p_)) return false;
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            fraction = true;
            if (++p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ < end_ && isDigit(*p_))
                ++p_;
        }
        if (!fraction) {
            // As strtoull / strtoll read it; beyond 64 bits it is read as floating point.
            uint64_t v = value;
            bool fits = true;
            if (p_ - digits > 19) {
                v = 0;
                for (const char* d = digits; d < p_ && fits; ++d) {
                    const auto digit = static_cast<uint64_t>(*d - '0');
                    fits = v <= (UINT64_MAX - digit) / 10;
                    v = v * 10 + digit;
                }
            }
            if (fits && !negative) {
                at(add(Type::Unsigned)).unsignedInteger = v;
                return true;
            }
            if (fits && v <= static_cast<uint64_t>(INT64_MAX) + 1) {
                at(add(Type::Integer)).integer = static_cast<int64_t>(0 - v);
                return true;
            }
        }
        const double d = floating(start, p_);
        if (!std::isfinite(d)) return false; // the library calls it out of range
        at(add(Type::Float)).floating = d;
        return true;
    }

    // strtod of the number with the locale's decimal point, as the library reads one.
    static double floating(const char* from, const char* to) {
        const lconv* loc = std::localeconv();
        const char point =
            loc && loc->decimal_point && *loc->decimal_point ? *loc->decimal_point : '.';
        std::string s(from, to);
        std::replace(s.begin(), s.end(), '.', point);
        return std::strtod(s.c_str(), nullptr);
    }

    JsonTree& tree_;
    const std::string_view text_;
    const char* p_;
    const char* end_;
    const int maxDepth_;
    const size_t maxValues_;
    size_t values_ = 0;
    // The entries of the containers still open, and the names of the open objects' members
    // as written.
    std::vector<Entry> scratch_;
    std::vector<std::string_view> raws_;
};

bool JsonTree::parse(std::string text, int maxDepth, size_t maxValues) {
    nodes_.clear();
    entries_.clear();
    own_.clear();
    text_ = std::move(text);
    nodes_.reserve(text_.size() / 8);
    entries_.reserve(text_.size() / 8);
    if (Reader(*this, text_, maxDepth, maxValues).document()) return true;
    nodes_.clear();
    entries_.clear();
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
    const Node& n = node();
    const Entry* e = tree_->entries_.data() + n.first;
    for (size_t i = from; i < n.count; ++i)
        if (e[i].is(key)) return i;
    for (size_t i = 0; i < from && i < n.count; ++i)
        if (e[i].is(key)) return i;
    return n.count;
}

std::optional<JsonTree::Value> JsonTree::Value::find(std::string_view key) const {
    const size_t i = indexOf(key);
    if (i == size()) return std::nullopt;
    return (*this)[i];
}

} // namespace scene_data
