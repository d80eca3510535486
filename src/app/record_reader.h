#pragma once
// Reading a match record back, a line at a time: whatever its length, a replay holds only
// the lines of the frames it is at, and looks at the stop signal between any two lines.
#include "loop.h"
#include "match_record.h"

#include <deque>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ludo {

// A record line longer than this is damage (a real one is a few kilobytes).
constexpr size_t kMaxRecordLineBytes = 1024 * 1024;
// Lines in one frame: beyond this it is no record of this game.
constexpr size_t kMaxLinesWithoutFrameTime = 4096;

class RecordStream {
public:
    // Reads and checks the header; a fault is in error(). `keepFrameTimeLines` keeps the
    // frame times' own lines among the lines too (a record read whole, as in its file).
    explicit RecordStream(std::istream& in, bool keepFrameTimeLines = false);

    const RecordHeader& header() const { return header_; }
    // One phrase naming the line at fault; empty while none is.
    const std::string& error() const { return error_; }

    // The next frame's time, reading on to it; nullopt at the end or on a fault. The inputs
    // and other lines met on the way are kept for inputsFor() and nextLine().
    std::optional<double> nextFrameTime();
    // The inputs recorded for `frame`; those of earlier frames are dropped.
    std::vector<runtime::Runtime::Input> inputsFor(uint64_t frame);
    struct Line {
        size_t number; // from 1, the header's is 1
        std::string text;
    };
    // The next line that is not frame times, if it belongs to the frames read so far
    // (nullopt when the record ends first or its next line lies beyond a frame not played),
    // or with `beyond`, wherever it is, for a verdict once the replay is over.
    std::optional<Line> nextLine(bool beyond = false);
    // Reads on to the end unless `stop` says otherwise first; false on a fault or a stop.
    bool skim(const std::function<bool()>& stop);
    // The inputs read so far and not yet taken, by frame.
    std::multimap<uint64_t, runtime::Runtime::Input> takeInputs() { return std::move(inputs_); }
    size_t lineCount() const { return number_; }
    size_t operations() const { return operations_; }

private:
    // Reads one line into the queues; false at the end of the file or on a fault.
    bool readOne();
    bool fail(const std::string& what);
    std::istream& in_;
    bool keepFrameTimeLines_;
    RecordHeader header_;
    std::string error_;
    size_t number_ = 0, operations_ = 0;
    size_t sinceFrameTime_ = 0; // lines since the last frame times
    std::deque<double> dts_;
    std::deque<Line> lines_;
    std::multimap<uint64_t, runtime::Runtime::Input> inputs_;
};

// The loop's source for a record streamed from its file: each frame's inputs and length as
// they are read.
class StreamSource : public InputSource {
public:
    explicit StreamSource(RecordStream& stream) : stream_(stream) {}
    End beforeFrame(runtime::Runtime& e) override;
    std::optional<double> frameLength(runtime::Runtime&) override { return dt_; }

private:
    RecordStream& stream_;
    std::optional<double> dt_;
};

// A record checked from end to end, none of it kept. On a fault returns nullopt and sets
// `error` to one phrase naming the record's line; a record with no operations is one.
struct RecordSummary {
    RecordHeader header;
    size_t lines = 0, operations = 0;
};
std::optional<RecordSummary> checkRecord(std::istream& in, std::string* error,
                                         const std::function<bool()>& stop = {});

} // namespace ludo
