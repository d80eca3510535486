#pragma once
// Scene files parsed once per process: a simulation that reloads the board for every match
// reads and lexes its file only the first time. Every load still builds new objects and new
// script instances from the kept tree. A file that changes on disk is read again.
#include <memory>
#include <string>

namespace engine {
class Engine;
class Scene;
} // namespace engine

namespace scene_data {

// As loadScene, with the parsed file kept for the next load of the same name.
std::unique_ptr<engine::Scene> loadSceneCached(engine::Engine& engine, const std::string& name,
                                               std::string* error);

} // namespace scene_data
