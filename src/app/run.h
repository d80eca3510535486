#pragma once
#include "options.h"

namespace ludo {

// Runs the game as the options say; returns the process exit code. With `processEnds` (the
// process exits right after, as `ludo` does) the engine is left to the exit instead of being
// torn down object by object: everything it wrote is finished before this returns.
int run(const Options& options, const char* argv0, bool processEnds = false);

} // namespace ludo
