#include "options.h"
#include "run.h"

#include <cstdio>
#include <new>

int main(int argc, char** argv) {
    int exitCode = 0;
    std::optional<ludo::Options> options = ludo::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    try {
        return ludo::run(*options, argc > 0 ? argv[0] : nullptr);
    } catch (const std::bad_alloc&) {
        // A record or scene too big for the memory there is: said, not a crash.
        std::fputs("ludo: out of memory\n", stderr);
        return 2;
    }
}
