#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scene_data {

struct RepeatedKey {
    std::string key; // as written, escapes and all
    size_t byte = 0; // where its second appearance starts
};
// The first key that appears twice in one object of `text`, which must be valid JSON. The
// parser would keep the last one without a word, so a scene or record saying "active"
// twice would mean whichever came last.
std::optional<RepeatedKey> repeatedKey(std::string_view text);

// Why `text` nests deeper than `maxDepth` or holds more than `maxValues` containers and
// commas, read off the text in one pass whatever else it holds; empty if it does neither.
std::string beyondLimits(std::string_view text, int maxDepth, size_t maxValues);

} // namespace scene_data
