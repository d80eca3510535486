#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    std::optional<ludo::Options> options = ludo::parseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    return ludo::run(*options, argc > 0 ? argv[0] : nullptr);
}
