#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Files the game reads (scenes, sounds, fonts, the icon, records) are regular files of a
// sane size. A FIFO would block the loop forever (its very open() waits for a writer) and a
// device like /dev/zero never ends, so the file is opened without waiting and checked on
// the open handle, never by its name alone. Returns the descriptor (blocking again, closed
// on exec), or -1 with `why` set to one phrase, no path.
int openRegular(const std::string& path, std::uintmax_t maxBytes, std::string* why);

// Empty when `path` may be read, else why not (openRegular's check, the file closed again).
std::string checkReadable(const std::string& path, std::uintmax_t maxBytes);

// The whole file, or nullopt with `why` set (one phrase, no path).
std::optional<std::string> readFile(const std::string& path, std::uintmax_t maxBytes,
                                    std::string* why);

// The same into storage that is not zeroed first (a string's would be, and the read then
// writes each page again): `size` bytes followed by a NUL.
struct FileBytes {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};
std::optional<FileBytes> readFileBytes(const std::string& path, std::uintmax_t maxBytes,
                                       std::string* why);

} // namespace engine
