#include "assets_dir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ludo {

namespace {

// The folder of the running binary, "" when it cannot be told.
std::string binaryDir(const char* argv0) {
    std::string exe;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
        exe.assign(buf, static_cast<size_t>(n));
    } else if (argv0) {
        std::error_code ec;
        exe = std::filesystem::absolute(argv0, ec).string();
    }
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return exe.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// Every process asks this once: plain strings and the C library, no path objects taken apart
// and put together again for three candidates.
std::string findAssetDir(const std::string& override, const char* argv0) {
    if (!override.empty()) return override;
    const std::string dir = binaryDir(argv0);
    for (const char* below : {"assets", "../share/ludo/assets", "../../assets"}) {
        const std::string candidate =
            dir.empty() ? below : dir + (dir.back() == '/' ? "" : "/") + below;
        struct stat st {};
        if (::stat((candidate + "/scenes/Main Menu.json").c_str(), &st) != 0) continue;
        const std::unique_ptr<char, decltype(&std::free)> real(
            ::realpath(candidate.c_str(), nullptr), &std::free);
        return real ? std::string(real.get()) : std::string();
    }
    return LUDO_SOURCE_ASSETS;
}

} // namespace ludo
