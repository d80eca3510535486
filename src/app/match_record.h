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
#include "loop.h"
#include "platform/runtime/runtime.h"

namespace ludo {

// The state of the current scene as the match record shows it.
nlohmann::json recordState(runtime::Runtime& engine);

// The record's own format: 1 had no sounds (and no "format" key), 2 holds every sound played.
// A record is replayed in its own format, so an older one is checked as before.
constexpr int kRecordFormat = 2;

// What a replay needs to set the engine up as the recorded run had it.
struct RecordHeader {
    uint64_t seed = 0;
    std::string version;
    bool ads = true;
    int width = 540, height = 960;
    int format = kRecordFormat;
    nlohmann::json toJson() const;
    static RecordHeader fromJson(const nlohmann::json& j);
};

// Writes the match record: a header line, then one line per board-scene start and per
// operation the engine invoked by name, every input as it was queued, every sound played
// (from format 2) and the delta of every frame (batched into "dt" lines of at most
// kFrameTimesPerLine). Only exists when asked for.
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

// A record as read back: its lines, the inputs by frame, every frame time in order.
struct ParsedRecord {
    RecordHeader header;
    std::vector<std::string> lines;
    std::multimap<uint64_t, runtime::Runtime::Input> inputs;
    std::vector<double> dts;
    size_t operations = 0;
};
// The loop's source for a record played back: its inputs in their frames, its frame times.
class RecordSource : public InputSource {
public:
    explicit RecordSource(const ParsedRecord& record) : record_(record) {}
    End beforeFrame(runtime::Runtime& e) override;
    std::optional<double> frameLength(runtime::Runtime&) override { return record_.dts[next_++]; }
    size_t framesRun() const { return next_; }

private:
    const ParsedRecord& record_;
    size_t next_ = 0;
};

// Every value is checked before it is used. On a fault returns nullopt and sets `error`
// to one phrase naming the record's line.
std::optional<ParsedRecord> readRecord(std::istream& in, std::string* error);

// Reads the record at `path` (regular, at most kMaxRecordBytes); on a fault sets `why` to a
// phrase that follows the file's name ("cannot be read: ...", "is not a match record: ...").
std::optional<ParsedRecord> readRecordFile(const std::string& path, std::string* why);

// The lines of a replay compared with the record's as they come, frame times aside (they are
// the replay's input). The first difference is kept.
class LineCheck {
public:
    explicit LineCheck(const std::vector<std::string>& lines) : lines_(lines) {}
    void operator()(const std::string& got);
    // After the last frame: a line of the record left unmatched is a difference too.
    void finish();
    // Empty while every line so far matches; else both lines, on three lines of text.
    const std::string& difference() const { return difference_; }
    size_t differingLine() const { return differingLine_; }
    // The two lines that differ ("(end of file)" past the record's last).
    const std::string& recorded() const { return recorded_; }
    const std::string& replayed() const { return replayed_; }

private:
    void skipFrameTimes();
    std::string recorded_, replayed_;
    const std::vector<std::string>& lines_;
    size_t next_ = 0;
    size_t differingLine_ = 0;
    std::string difference_;
};

// Plays a record's inputs back on its seed and frame deltas and compares the new record
// with it line by line. Returns the process exit code: 0 when every line matches, 1 at
// the first line that differs (reported on stderr), 2 when the file cannot be read, is not
// a record of this version, holds no operations, or the game's scenes fail to load.
// A record larger than this is refused rather than read.
constexpr std::uintmax_t kMaxRecordBytes = 256 * 1024 * 1024;
// With `announce` the announcer's sentences go to stdout as the replay plays.
int replayRecord(const std::string& path, const std::string& assetDir,
                 ConsoleLog::Mode mode = ConsoleLog::Mode::Quiet, bool announce = false);

} // namespace ludo
