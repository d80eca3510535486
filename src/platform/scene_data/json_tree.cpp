#include "json_tree.h"

#include "json_keys.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Reads without recursion. The entries of the containers open stand on a stack, each
// container's together after its own node; when one closes, its entries move to the tree's
// array, side by side, so that each node of the tree is written once, in pages no other
// value of the text touched.
//
// The text it reads is followed by a NUL: a scan for bytes of one kind stops there without a
// check of the end. (The reading walks a local pointer: through a member, every byte written
// could be the pointer itself.)
class JsonTree::Reader {
    static_assert(std::is_trivial_v<Node> && sizeof(Node) == 16);

public:
    Reader(const char* text, size_t size, int maxDepth, size_t maxValues)
        : text_(text), end_(text + size), size_(size), maxDepth_(maxDepth), maxValues_(maxValues) {
        stack_.resize(256);
        open_.reserve(16);
        // A value of a scene file takes about 15 bytes of its text. Room for more costs only
        // address space: a page of the array is touched when a node is first written there.
        capacity_ = size / 8 + 16;
        nodes_.reset(new Node[capacity_]);
    }

    // Each step reads from a local pointer and hands back where it stopped (null for a fault):
    // a pointer passed by address to a function not inlined would live in memory.
    bool document() {
        const char* p = text_;
        if (end_ - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3; // a BOM
        p = space(p);
        // Counted in locals: a store into a node could be a store into a member.
        size_t values = 0;
        const size_t maxValues = maxValues_;
        const auto maxDepth = static_cast<size_t>(std::max(maxDepth_, 0));
        Node* s = stack_.data(); // where the next value goes
        Node* full = s + stack_.size();
        Open* open = nullptr;  // the innermost container open
        Node::Span name{0, 0}; // the next value's, in an object
        for (;;) {
            if (s == full) {
                s = grow(s);
                full = stack_.data() + stack_.size();
            }
            Node& n = *s;
            n.key = name.at;
            n.keyType = name.size << 3;
            switch (*p) {
            case '"':
                p = string(p, n.span);
                if (!p) return false;
                n.keyType |= static_cast<uint32_t>(Type::String);
                break;
            case '{':
            case '[': {
                const bool object = *p == '{';
                if (open_.size() >= maxDepth || ++values > maxValues) return false;
                n.keyType |= static_cast<uint32_t>(object ? Type::Object : Type::Array);
                p = space(p + 1);
                if (*p == (object ? '}' : ']')) { // empty: nothing to check
                    ++p;
                    n.span = {0, 0};
                    break;
                }
                const auto self = static_cast<uint32_t>(s - stack_.data());
                ++s; // its entries are counted when it closes
                open_.push_back({0, self, self + 1, object, false, 0, 0});
                open = &open_.back();
                if (object) {
                    p = member(*open, p, s, name);
                    if (!p) return false;
                } else {
                    name = {0, 0};
                }
                continue; // to its first entry
            }
            case 't':
                p = literal(p, "true");
                if (!p) return false;
                n.integer = 0;
                n.boolean = true;
                n.keyType |= static_cast<uint32_t>(Type::Boolean);
                break;
            case 'f':
                p = literal(p, "false");
                if (!p) return false;
                n.integer = 0;
                n.boolean = false;
                n.keyType |= static_cast<uint32_t>(Type::Boolean);
                break;
            case 'n':
                p = literal(p, "null");
                if (!p) return false;
                n.integer = 0;
                break;
            default:
                p = number(p, n);
                if (!p) return false;
            }
            ++s;
            // What follows a value: the next entry, or the end of containers.
            for (;;) {
                if (!open) return end(p);
                p = space(p);
                if (*p == ',') {
                    if (++values > maxValues) return false;
                    p = space(p + 1);
                    if (open->object) {
                        p = member(*open, p, s, name);
                        if (!p) return false;
                    }
                    break;
                }
                if (*p != (open->object ? '}' : ']')) return false;
                ++p;
                s = close(s);
                if (!s) return false;
                open = open_.empty() ? nullptr : &open_.back();
                // The entries of an array have no names; after an object's, the next name is read.
                name = {0, 0};
            }
        }
    }

    // The tree's nodes, the root first, once the document is read.
    std::unique_ptr<Node[]> nodes() {
        nodes_[0] = stack_[0];
        return std::move(nodes_);
    }
    // Strings with escapes as they read, to stand after the text's NUL.
    const std::string& decoded() const { return decoded_; }

private:
    struct Open {
        // A bit of each name as written, from its length and first byte: two names that
        // differ there are not the same, so most objects compare no two names in full.
        uint64_t seen;
        uint32_t self;  // the container's node on the stack
        uint32_t first; // its first entry there
        bool object;
        bool escaped;   // a member's name: its members' names as written are in raws_
        uint32_t raws;  // where its names start in raws_, once escaped
        uint64_t alike; // the bits of `seen` that two names share (apart from it: the two are
                        // not worth one vector instruction)
    };

    [[gnu::noinline]] Node* grow(Node* s) {
        const auto used = static_cast<size_t>(s - stack_.data());
        stack_.resize(stack_.size() * 2);
        return stack_.data() + used;
    }

    static uint32_t ctz(unsigned bits) { return static_cast<uint32_t>(__builtin_ctz(bits)); }

    // Most runs of white space are none or one space, after a colon or a comma.
    const char* space(const char* p) const {
        if (static_cast<unsigned char>(*p) > ' ') return p;
        if (*p == ' ' && static_cast<unsigned char>(p[1]) > ' ') return p + 1;
        return spaces(p);
    }

    [[gnu::noinline]] const char* spaces(const char* p) const {
#if defined(__SSE2__)
        for (; end_ - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i blank =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
                             _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))));
            const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
            if (other) return p + ctz(other);
        }
#endif
        while (kSpace[static_cast<unsigned char>(*p)]) // the NUL after the text stops it
            ++p;
        return p;
    }

    // After the root value: the end of the text, or a NUL there.
    bool end(const char* p) const {
        p = space(p);
        if (p == end_) return true;
        // The library takes a NUL byte after the value for the end of the text; the checks of
        // the whole text (the limits, a key written twice) still read what follows it.
        const std::string_view text(text_, size_);
        return *p == '\0' && beyondLimits(text, maxDepth_, maxValues_).empty() &&
               !repeatedKey(text);
    }

    template <size_t N> const char* literal(const char* p, const char (&word)[N]) const {
        if (static_cast<size_t>(end_ - p) < N - 1 || std::memcmp(p, word, N - 1) != 0)
            return nullptr;
        return p + N - 1;
    }

    // A member's name, its colon and the spaces around, from the opening quote; `s` follows
    // the container's entries so far.
    [[gnu::always_inline]] const char* member(Open& o, const char* p, const Node* s,
                                              Node::Span& name) {
        if (*p != '"') return nullptr;
        const char* start = p + 1;
        p = string(p, name);
        if (!p) return nullptr;
        const std::string_view raw(start, static_cast<size_t>(p - 1 - start));
        if (name.at > size_ && !o.escaped) {
            // From here a name as written may differ from the name; those before read as written.
            o.escaped = true;
            o.raws = static_cast<uint32_t>(raws_.size());
            for (const Node* e = stack_.data() + o.first; e < s; ++e)
                raws_.push_back({text_ + e->key, e->keySize()});
        }
        if (o.escaped) raws_.push_back(raw);
        const uint64_t bit = nameBit(raw);
        o.alike |= o.seen & bit;
        o.seen |= bit;
        if (*p != ':') {
            p = space(p);
            if (*p != ':') return nullptr;
        }
        return space(p + 1);
    }

    // The innermost container is read to its end, its entries the last on the stack below
    // `s`: they move to the tree, and the stack ends where they stood (null for a fault).
    [[gnu::always_inline]] Node* close(Node* s) {
        const Open o = open_.back();
        open_.pop_back();
        Node* first = stack_.data() + o.first;
        if ((o.alike || o.escaped) && !distinct(o, first, s)) return nullptr;
        if (o.escaped) s = keepLastOfEachKey(first, s);
        const auto count = static_cast<uint32_t>(s - first);
        stack_[o.self].span = {static_cast<uint32_t>(used_), count};
        place(first, count);
        return first;
    }

    // No two members of an object spelled the same way (what repeatedKey rejects).
    [[gnu::noinline]] bool distinct(const Open& o, const Node* first, const Node* end) {
        if (o.escaped) {
            const bool twice =
                o.alike && writtenTwice(raws_.data() + o.raws, raws_.size() - o.raws);
            raws_.resize(o.raws);
            return !twice;
        }
        // Only names that share a bit with another can be the same.
        std::vector<std::string_view>& names = names_;
        names.clear();
        for (const Node* e = first; e < end; ++e) {
            const std::string_view name(text_ + e->key, e->keySize());
            if (nameBit(name) & o.alike) names.push_back(name);
        }
        return !writtenTwice(names.data(), names.size());
    }

    // A container's entries, to the tree's array.
    void place(const Node* from, size_t count) {
        if (used_ + count > capacity_) {
            const size_t capacity = std::max(capacity_ * 2, used_ + count);
            std::unique_ptr<Node[]> bigger(new Node[capacity]);
            std::memcpy(bigger.get(), nodes_.get(), used_ * sizeof(Node));
            nodes_ = std::move(bigger);
            capacity_ = capacity;
        }
        std::memcpy(nodes_.get() + used_, from, count * sizeof(Node));
        used_ += count;
    }

    // A name's bit of Open::seen. (The byte after an empty name is its closing quote.)
    static uint64_t nameBit(std::string_view raw) {
        return uint64_t{1} << ((raw.size() * 7 + uint8_t(raw.data()[0])) & 63);
    }

    // Two members spelled the same way.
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

    // A name as it reads, in the text or among the strings decoded.
    std::string_view name(const Node& n) const {
        if (n.key > size_) return {decoded_.data() + (n.key - size_ - 1), n.keySize()};
        return {text_ + n.key, n.keySize()};
    }

    // Two spellings of one name ("a" and "\u0061"): the library keeps the value written last.
    [[gnu::noinline]] Node* keepLastOfEachKey(Node* from, Node* to) const {
        std::stable_sort(from, to,
                         [this](const Node& a, const Node& b) { return name(a) < name(b); });
        Node* out = from;
        for (Node* it = from; it != to; ++it) {
            if (out != from && name(out[-1]) == name(*it))
                out[-1] = *it;
            else
                *out++ = *it;
        }
        return out;
    }

    // The first byte from `q` on that a string does not hold as it is: a quote, a backslash,
    // a control character or a byte of a longer UTF-8 sequence.
    const char* plain(const char* q) const {
#if defined(__SSE2__)
        for (; end_ - q >= 16; q += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i stop =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                             _mm_cmplt_epi8(x, _mm_set1_epi8(0x20))); // signed: 0x80 and above too
            const auto at = static_cast<unsigned>(_mm_movemask_epi8(stop));
            if (at) return q + ctz(at);
        }
#endif
        while (kPlain[static_cast<unsigned char>(*q)]) // the NUL after the text stops it
            ++q;
        return q;
    }

    // From the opening quote to past the closing one; `s` is where what it spells stands.
    // Most strings are plain ASCII to the quote and read in one scan.
    const char* string(const char* p, Node::Span& s) {
        const char* start = p + 1;
        const char* q = plain(start);
        if (*q == '"') {
            s = {static_cast<uint32_t>(start - text_), static_cast<uint32_t>(q - start)};
            return q + 1;
        }
        return stringWithEscapes(start, q, s);
    }

    [[gnu::noinline]] const char* stringWithEscapes(const char* start, const char* p,
                                                    Node::Span& s) {
        const char* copied = start;      // the text before this is in `decoded_`
        size_t from = std::string::npos; // where this string starts in `decoded_`
        for (;; p = plain(p)) {
            if (p == end_) return nullptr;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') break;
            if (c == '\\') {
                if (from == std::string::npos) from = decoded_.size();
                decoded_.append(copied, p);
                if (!escape(p, decoded_)) return nullptr;
                copied = p;
            } else if (c < 0x20 || !utf8(p)) {
                return nullptr;
            }
        }
        if (from != std::string::npos) {
            decoded_.append(copied, p);
            s = {static_cast<uint32_t>(size_ + 1 + from),
                 static_cast<uint32_t>(decoded_.size() - from)};
        } else {
            s = {static_cast<uint32_t>(start - text_), static_cast<uint32_t>(p - start)};
        }
        return p + 1;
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

    // A number into `n`, to where it ends. Past the text's end stands its NUL, which no test
    // here takes.
    [[gnu::always_inline]] static const char* number(const char* p, Node& n) {
        const char* start = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        // The integer part's value as it is read: nineteen digits always fit in 64 bits.
        const char* digits = p;
        auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0');
        if (digit > 9) return nullptr;
        uint64_t value = digit;
        ++p;
        if (value != 0) // no digit follows a leading 0
            while ((digit = static_cast<unsigned>(static_cast<unsigned char>(*p) - '0')) <= 9) {
                value = value * 10 + digit;
                ++p;
            }
        if (*p != '.' && (*p | 0x20) != 'e') {
            if (p - digits > 19) return longInteger(start, digits, p, negative, n);
            if (!negative) {
                n.keyType |= static_cast<uint32_t>(Type::Unsigned);
                n.unsignedInteger = value;
                return p;
            }
            if (value <= static_cast<uint64_t>(INT64_MAX) + 1) {
                n.keyType |= static_cast<uint32_t>(Type::Integer);
                n.integer = static_cast<int64_t>(0 - value);
                return p;
            }
            return floating(start, p, n);
        }
        return decimal(start, digits, p, value, negative, n);
    }

    // An integer of more than nineteen digits, as strtoull / strtoll read it; beyond 64 bits
    // it is read as floating point.
    [[gnu::noinline]] static const char* longInteger(const char* start, const char* digits,
                                                     const char* p, bool negative, Node& n) {
        uint64_t v = 0;
        bool fits = true;
        for (const char* d = digits; d < p && fits; ++d) {
            const auto digit = static_cast<uint64_t>(*d - '0');
            fits = v <= (UINT64_MAX - digit) / 10;
            v = v * 10 + digit;
        }
        if (fits && !negative) {
            n.keyType |= static_cast<uint32_t>(Type::Unsigned);
            n.unsignedInteger = v;
            return p;
        }
        if (fits && v <= static_cast<uint64_t>(INT64_MAX) + 1) {
            n.keyType |= static_cast<uint32_t>(Type::Integer);
            n.integer = static_cast<int64_t>(0 - v);
            return p;
        }
        return floating(start, p, n);
    }

    // A number with a fraction or an exponent, its integer part read.
    [[gnu::noinline]] static const char* decimal(const char* start, const char* digits,
                                                 const char* p, uint64_t value, bool negative,
                                                 Node& n) {
        // The digits as one integer and a power of ten, while both are small enough.
        uint64_t mantissa = value;
        auto significant = p - digits;
        int scale = 0;
        if (*p == '.') {
            if (!isDigit(*++p)) return nullptr;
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
            if (!isDigit(*p)) return nullptr;
            int e = 0;
            while (isDigit(*p)) {
                if (e < 100000) e = e * 10 + (*p - '0');
                ++p;
            }
            scale += down ? -e : e;
        }
        if (significant <= 19 && mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
            // Both exact as doubles: one rounding, as strtod's.
            double d = static_cast<double>(mantissa);
            d = scale < 0 ? d / kTens[-scale] : d * kTens[scale];
            n.keyType |= static_cast<uint32_t>(Type::Float);
            n.floating = negative ? -d : d;
            return p;
        }
        return floating(start, p, n);
    }

    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // strtod of the number with the locale's decimal point, as the library reads one.
    [[gnu::noinline]] static const char* floating(const char* from, const char* to, Node& n) {
        const lconv* loc = std::localeconv();
        const char point =
            loc && loc->decimal_point && *loc->decimal_point ? *loc->decimal_point : '.';
        std::string s(from, to);
        std::replace(s.begin(), s.end(), '.', point);
        const double d = std::strtod(s.c_str(), nullptr);
        if (!std::isfinite(d)) return nullptr; // the library calls it out of range
        n.keyType |= static_cast<uint32_t>(Type::Float);
        n.floating = d;
        return to;
    }

    const char* const text_;
    const char* const end_;
    const size_t size_;
    const int maxDepth_;
    const size_t maxValues_;
    std::vector<Node> stack_;       // the entries of the containers open
    std::vector<Open> open_;        // the containers open, the outermost first
    std::unique_ptr<Node[]> nodes_; // the tree's, the root's place kept
    size_t used_ = 1;
    size_t capacity_ = 0;
    std::string decoded_;                // strings with escapes, as they read
    std::vector<std::string_view> raws_; // the names as written of open objects' members
    std::vector<std::string_view> names_;
};

bool JsonTree::parse(std::string text, int maxDepth, size_t maxValues) {
    return parse(Text(std::move(text)), maxDepth, maxValues);
}

bool JsonTree::parse(Text text, int maxDepth, size_t maxValues) {
    text_ = std::move(text);
    chars_ = text_.bytes_ ? text_.bytes_.get() : text_.string_.c_str();
    size_ = text_.size_;
    nodes_.reset();
    if (size_ >= (size_t{1} << 29)) return false; // a name's size in Node::keyType
    Reader reader(chars_, size_, maxDepth, maxValues);
    if (!reader.document()) return false;
    nodes_ = reader.nodes();
    if (const std::string& decoded = reader.decoded(); !decoded.empty()) {
        std::string& all = text_.string_;
        if (text_.bytes_) {
            all.assign(chars_, size_);
            text_.bytes_.reset();
        }
        all += '\0';
        all += decoded;
        chars_ = all.c_str();
    }
    return true;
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
    const Node* e = entries();
    const size_t count = n_->span.size;
    for (size_t i = from; i < count; ++i)
        if (t_->is(e[i], key)) return i;
    for (size_t i = 0; i < from && i < count; ++i)
        if (t_->is(e[i], key)) return i;
    return count;
}

std::optional<JsonTree::Value> JsonTree::Value::find(std::string_view key) const {
    const size_t i = indexOf(key);
    if (i == size()) return std::nullopt;
    return (*this)[i];
}

} // namespace scene_data
