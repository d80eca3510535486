#include "scene_loader.h"

#include "json_tree.h"
#include "scene_recipe.h"

#include "../engine/scene.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace scene_data {

namespace {

struct Parsed {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    std::shared_ptr<const SceneRecipe> recipe;
};

// Kept to the end of the process and never torn down: freeing every recipe's strings on the
// way out would only cost a short run time.
std::map<std::string, Parsed>& parsedFiles() {
    static auto* files = new std::map<std::string, Parsed>;
    return *files;
}

} // namespace

std::unique_ptr<engine::Scene> loadSceneCached(const SceneContext& engine, const std::string& name,
                                               std::string* error) {
    const std::string file = sceneFile(engine, name);
    std::error_code sizeError, timeError;
    const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
    const auto modified = std::filesystem::last_write_time(file, timeError);
    if (sizeError || timeError) return loadScene(engine, name, error); // it says what is wrong
    auto& files = parsedFiles();
    auto it = files.find(file);
    if (it == files.end() || it->second.size != size || it->second.modified != modified) {
        // Read with the same checks as an uncached load: a regular file of a scene's size.
        std::optional<JsonTree::Text> text = readSceneText(file, error);
        if (!text) return nullptr;
        JsonTree root;
        if (!parseSceneText(std::move(*text), file, root, error)) return nullptr;
        Parsed parsed{size, modified, compileScene(engine, root, file, error)};
        if (!parsed.recipe) return nullptr;
        it = files.insert_or_assign(file, std::move(parsed)).first;
    }
    return buildScene(engine, it->second.recipe, name, file, error);
}

} // namespace scene_data
