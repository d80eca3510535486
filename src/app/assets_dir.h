#pragma once
#include <string>

namespace ludo {

// Where the scenes, sounds and fonts are: `override` when given, else the first of beside
// the binary, an install prefix's share/ludo, or the source tree the binary was built from.
std::string findAssetDir(const std::string& override, const char* argv0);

} // namespace ludo
