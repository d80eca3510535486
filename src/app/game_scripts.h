#pragma once

namespace engine {
class Engine;
}

namespace ludo {

// Makes every script class of the game known to the scene loader.
void registerGameScripts(engine::Engine& engine);

} // namespace ludo
