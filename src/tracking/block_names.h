#pragma once
#include <string_view>

namespace ludo {

// The rules the whole game relies on for the board's squares.
inline constexpr std::string_view kBlockTag = "blocks";          // every square a piece rests on
inline constexpr std::string_view kSafeSquare = "Star";          // nobody is captured here
inline constexpr std::string_view kSafeHouseMark = "Safe House"; // sounds when touched
inline constexpr std::string_view kNoBlock = "none";             // no block recorded

inline bool isSafeHouse(std::string_view blockName) {
    return blockName.find(kSafeHouseMark) != std::string_view::npos;
}

} // namespace ludo
