// The scene files' JSON reader against the JSON library on arbitrary bytes: both take the
// same texts (less those a scene may not be: nested too deep, a key written twice), to the
// same values.
#include "../tests/platform/json_tree_same.h"
#include "platform/scene_data/json_keys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    scene_data::JsonTree tree;
    const bool read = tree.parse(std::string(text), 64, SIZE_MAX);
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    const bool expected = !j.is_discarded() &&
                          scene_data::beyondLimits(text, 64, SIZE_MAX).empty() &&
                          !scene_data::repeatedKey(text);
    if (read != expected) __builtin_trap();
    if (read && !sameAsLibrary(tree.root(), j)) __builtin_trap();
    return 0;
}
