// Replays arbitrary bytes as if they were a match record given to --replay: read, checked,
// and every input they hold played into the real game.
#include "app/match_record.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file in memory: the replay reads its record by name, twice.
    const int fd = memfd_create("record", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    const int code = ludo::replayRecord("/proc/self/fd/" + std::to_string(fd), LUDO_SOURCE_ASSETS);
    ::close(fd);
    if (code < 0 || code > 2) __builtin_trap(); // matches, differs, or refused
    return 0;
}
