#pragma once
#include <string>

namespace engine {
class GameObject;
class Script;
} // namespace engine

namespace ludo::dialogs {

// The board's two dialogs: leaving the match, and the end of it. Opening one sounds the
// button; every answer sounds it too and asks for an interstitial for `from` before it acts.
void open(engine::GameObject& dialog);
void close(engine::Script& from, engine::GameObject& dialog);
void leaveFor(engine::Script& from, const std::string& scene);

} // namespace ludo::dialogs
