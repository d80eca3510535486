#include "assets_dir.h"

#include <filesystem>
#include <system_error>

namespace ludo {

namespace fs = std::filesystem;

std::string findAssetDir(const std::string& override, const char* argv0) {
    if (!override.empty()) return override;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    const fs::path dir = exe.parent_path();
    for (const fs::path& candidate :
         {dir / "assets", dir / ".." / "share" / "ludo" / "assets", dir / ".." / ".." / "assets"}) {
        if (fs::exists(candidate / "scenes" / "Main Menu.json", ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return LUDO_SOURCE_ASSETS;
}

} // namespace ludo
