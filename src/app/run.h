#pragma once
#include "options.h"

namespace ludo {

// Runs the game as the options say; returns the process exit code.
int run(const Options& options, const char* argv0);

} // namespace ludo
