#pragma once
#include "json_tree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Core;
class Scene;
} // namespace engine
namespace audio {
struct AudioClip;
}

namespace scene_data {

// What a scene is built with, handed in by whoever loads it (the runtime converts to one):
// the core that owns it and makes its scripts by class name, the asset folder, and the clip cache.
struct SceneContext {
    engine::Core& core;
    std::string assetDir;
    std::function<audio::AudioClip*(std::string_view name)> clip; // loaded once, by name
};

// Builds the scene "<assetDir>/scenes/<name>.json". On any fault returns nullptr and sets
// `error` to one line: "<file>: <JSON pointer>: <what is wrong>". Nothing half-built is
// left behind: no script of a rejected scene ever runs.
std::unique_ptr<engine::Scene> loadScene(const SceneContext& engine, const std::string& name,
                                         std::string* error);

// The same from text already in memory; `file` only labels the messages.
std::unique_ptr<engine::Scene> loadSceneText(const SceneContext& engine, std::string_view text,
                                             const std::string& name, const std::string& file,
                                             std::string* error);

// "<assetDir>/scenes/<name>.json", and its text: a regular file within the size a scene may
// have, or nullopt with `error` set to the one line loadScene would give.
std::string sceneFile(const SceneContext& engine, const std::string& name);
std::optional<JsonTree::Text> readSceneText(const std::string& file, std::string* error);

struct SceneRecipe;

// The largest scene file read.
inline constexpr std::uintmax_t kMaxSceneBytes = 16 * 1024 * 1024;

// The steps of loadSceneText: the JSON text to a tree (json_tree.h, which keeps it), the
// tree checked and turned into a recipe (scene_recipe.h), and a recipe built into a new scene,
// which holds the recipe (its objects' names are the recipe's).
bool parseSceneText(JsonTree::Text text, const std::string& file, JsonTree& root,
                    std::string* error);
std::shared_ptr<const SceneRecipe> compileScene(const SceneContext& engine, const JsonTree& root,
                                                const std::string& file, std::string* error);
std::unique_ptr<engine::Scene> buildScene(const SceneContext& engine,
                                          std::shared_ptr<const SceneRecipe> recipe,
                                          const std::string& name, const std::string& file,
                                          std::string* error);

// As loadScene, with the file's recipe kept for the next load of the same name
// (scene_cache.cpp): a simulation that reloads the board for every match reads, lexes and
// checks its file only the first time, yet every load still builds new objects and new
// script instances. A file that changes on disk is read again.
std::unique_ptr<engine::Scene> loadSceneCached(const SceneContext& engine, const std::string& name,
                                               std::string* error);

} // namespace scene_data
