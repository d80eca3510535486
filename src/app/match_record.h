#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "console_log.h"
#include "platform/runtime/runtime.h"

namespace ludo {

// The state of the current scene as the match record shows it.
nlohmann::json recordState(runtime::Runtime& engine);

// What a replay needs to set the engine up as the recorded run had it.
struct RecordHeader {
    uint64_t seed = 0;
    std::string version;
    bool ads = true;
    int width = 540, height = 960;
    nlohmann::json toJson() const;
    static RecordHeader fromJson(const nlohmann::json& j);
};

// Writes the match record: a header line, then one line per board-scene start and per
// operation the engine invoked by name, every input as it was queued, and the delta of
// every frame (batched into "dt" lines of at most kFrameTimesPerLine). Only exists when
// asked for.
constexpr size_t kFrameTimesPerLine = 256;
class MatchRecorder {
public:
    using Sink = std::function<void(const std::string& line)>;
    MatchRecorder(runtime::Runtime& engine, const RecordHeader& header, Sink sink);
    ~MatchRecorder();
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;
    void line(std::string_view op);
    // Also told every line after the header as JSON, before it is written (checkers).
    std::function<void(const nlohmann::json&)> onLine;

private:
    void write(const nlohmann::json& j);
    void flushFrames();
    runtime::Runtime& engine_;
    Sink sink_;
    std::vector<double> dts_;
    // Its listeners on the engine's hooks, for as long as the recorder lives.
    std::vector<engine::Subscription> subscriptions_;
};

// Plays a record's inputs back on its seed and frame deltas and compares the new record
// with it line by line. Returns the process exit code: 0 when every line matches, 1 at
// the first line that differs (reported on stderr), 2 when the file cannot be read, is not
// a record of this version, holds no operations, or the game's scenes fail to load.
// A record larger than this is refused rather than read.
constexpr std::uintmax_t kMaxRecordBytes = 256 * 1024 * 1024;
int replayRecord(const std::string& path, const std::string& assetDir,
                 ConsoleLog::Mode mode = ConsoleLog::Mode::Quiet);

} // namespace ludo
