#pragma once

namespace runtime {
class Runtime;
}

namespace ludo {

// Makes every script class of the game known to the scene loader.
void registerGameScripts(runtime::Runtime& engine);

} // namespace ludo
