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

} // namespace scene_data
