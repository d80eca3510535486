// Feeds arbitrary bytes to the scene loader as if they were a scene file.
#include "app/game_scripts.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/scene_data/scene_loader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static runtime::Runtime* e = [] {
        runtime::RuntimeConfig c;
        c.assetDir = "/nonexistent"; // clips resolve to missing files: loaded as silent
        auto* eng = new runtime::Runtime(c);
        ludo::registerGameScripts(*eng);
        return eng;
    }();
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto scene = scene_data::loadSceneText(*e, text, "Fuzz", "fuzz.json", &error);
    if (!scene && error.empty()) __builtin_trap(); // a rejection always says why
    return 0;
}
