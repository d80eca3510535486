#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace ludo {

// The state of the current scene as the match record shows it.
nlohmann::json recordState(engine::Engine& engine);

// Writes the match record: a header line, then one line per board-scene start and per
// operation the engine invoked by name. Only exists when asked for.
class MatchRecorder {
  public:
    MatchRecorder(engine::Engine& engine, const std::string& path, uint64_t seed,
                  std::string_view version);
    ~MatchRecorder();
    bool ok() const { return static_cast<bool>(out_); }
    void line(std::string_view op);

  private:
    engine::Engine& engine_;
    std::ofstream out_;
};

} // namespace ludo
