#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// Files the game reads (scenes, sounds, fonts, the icon, records) are regular files of a
// sane size. A FIFO would block the loop forever and a device like /dev/zero never ends,
// so neither is ever opened. Returns an empty string when `path` may be read, else why not.
std::string checkReadable(const std::string& path, std::uintmax_t maxBytes);

// The whole file, or nullopt with `why` set (one phrase, no path).
std::optional<std::string> readFile(const std::string& path, std::uintmax_t maxBytes,
                                    std::string* why);

} // namespace engine
