// The window backend as a module beside the binary (a build tree) or in the installed
// library directory; LUDO_WINDOW_MODULE names another file.
#include "window_backend.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ludo {

namespace fs = std::filesystem;

const sdl::Backend* windowBackend(std::string* error) {
    static const sdl::Backend* loaded = nullptr;
    if (loaded) return loaded;
    std::vector<fs::path> candidates;
    if (const char* named = std::getenv("LUDO_WINDOW_MODULE"); named && *named)
        candidates.emplace_back(named);
    std::error_code ec;
    // Without the binary's own place, no guess: a bare name would be looked for in the
    // current directory and the library path instead.
    if (const fs::path exe = fs::read_symlink("/proc/self/exe", ec); !ec) {
        const fs::path dir = exe.parent_path();
        candidates.push_back(dir / LUDO_WINDOW_MODULE_NAME);
        candidates.push_back(dir / LUDO_WINDOW_MODULE_RELDIR / LUDO_WINDOW_MODULE_NAME);
    }
    std::string why = "not found";
    for (const fs::path& path : candidates) {
        if (!fs::exists(path, ec)) continue;
        // Lazily bound: the module and SDL's many libraries are not resolved function by
        // function before the first frame, only the calls made (a few milliseconds of start-up).
        void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            const char* e = dlerror();
            why = e ? e : "cannot be loaded";
            continue;
        }
        using Entry = const sdl::Backend* (*)();
        if (auto entry = reinterpret_cast<Entry>(dlsym(module, "ludo_window_backend"))) {
            loaded = entry();
            return loaded;
        }
        why = path.string() + " has no window backend in it";
        dlclose(module);
    }
    if (error)
        *error = std::string("cannot load the window module ") + LUDO_WINDOW_MODULE_NAME + " (" +
                 why + "); try --headless";
    return nullptr;
}

} // namespace ludo
