/*
 * Two single-pass scans over raw JSON text, neither of which builds a tree. One keeps a stack of
 * open containers with the names seen in each and stops at the first repeat; the other tracks only
 * depth and a running count.
 */
#include "json_keys.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace scene_data {

namespace {

// The keys of one open object: a short list, a set once it grows (a hostile file can
// hold an object of a million keys).
struct Keys {
    bool object = false;
    std::vector<std::string_view> few;
    std::unordered_set<std::string_view> many;
    bool insert(std::string_view k) {
        if (many.empty() && few.size() < 32) {
            if (std::find(few.begin(), few.end(), k) != few.end()) return false;
            few.push_back(k);
            return true;
        }
        // The 33rd distinct key copies the first 32 into the set; from then on `many` is not empty
        // and `few` is no longer consulted.
        if (many.empty()) many.insert(few.begin(), few.end());
        return many.insert(k).second;
    }
};

} // namespace

std::optional<RepeatedKey> repeatedKey(std::string_view text) {
    std::vector<Keys> open;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            open.emplace_back().object = c == '{';
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        } else if (c == '"') {
            const size_t start = i++;
            // An escape is stepped over as a pair, so an escaped quote does not end the string. A
            // backslash as the last byte carries `i` past the end, which the >= below catches.
            while (i < text.size() && text[i] != '"')
                i += text[i] == '\\' ? 2 : 1;
            if (open.empty() || !open.back().object || i >= text.size()) continue;
            size_t after = i + 1;
            while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                           text[after] == '\n' || text[after] == '\r'))
                ++after;
            // Only a string followed by a colon is a name: in {"a":"b"}, a is recorded and b is
            // passed over.
            if (after >= text.size() || text[after] != ':') continue;
            const std::string_view key = text.substr(start + 1, i - start - 1);
            if (!open.back().insert(key)) return RepeatedKey{std::string(key), start};
        }
    }
    return std::nullopt;
}

std::string beyondLimits(std::string_view text, int maxDepth, size_t maxValues) {
    size_t values = 0;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels";
            // A container counts when it opens and a comma for each further entry: [1,2,3] comes
            // to 1 + 2 = 3, which a `maxValues` of 3 still allows.
            ++values;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',') {
            ++values;
        }
        if (values > maxValues) return "more than " + std::to_string(maxValues) + " values";
    }
    return "";
}

} // namespace scene_data
