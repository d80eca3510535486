#include "options.h"
#include "run.h"
#include "stop_signal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace {

// What the game printed (help, the finishing order, a replay's verdict) has to reach the
// person: a full disk or a closed pipe on stdout is said on stderr and fails the run.
int afterFlush(int exitCode) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitCode;
    std::fprintf(stderr, "ludo: cannot write the output: %s\n", std::strerror(errno));
    return exitCode == 0 ? 2 : exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // From the first line on: even --version's output meets a closed pipe as a write error.
    ludo::catchStopSignals();
    int exitCode = 0;
    std::optional<ludo::Options> options = ludo::parseOptions(argc, argv, exitCode);
    if (!options) return afterFlush(exitCode);
    try {
        return afterFlush(ludo::run(*options, argc > 0 ? argv[0] : nullptr, true));
    } catch (const std::bad_alloc&) {
        // A record or scene too big for the memory there is: said, not a crash.
        std::fputs("ludo: out of memory\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        // Never past main: that would skip removing the temporary files.
        std::fprintf(stderr, "ludo: internal error: %s\n", e.what());
        return 2;
    }
}
