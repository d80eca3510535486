/*
 * Reads a match record as a stream and sorts its lines into frame times, inputs and lines to
 * compare, so that a long record need not be held whole. RecordStream takes the header when it is
 * built; after that readOne() fills the queues, and nextFrameTime() and nextLine() call it only
 * when they need more. For each frame the time is asked first and the inputs second, as
 * StreamSource does. The first error is kept and stops further reading, while lines already queued
 * can still be taken. checkRecord() runs through a whole record for its totals alone.
 */
#include "record_reader.h"

#include "platform/scene_data/json_keys.h"

#include <stdexcept>

namespace ludo {

using nlohmann::json;

namespace {

// Record values are checked before they are converted: a float beyond an int's range, or
// a double beyond a float's, has no defined conversion.
int intIn(const json& v, int lo, int hi, const char* what) {
    // A number written as 540.0 is a float to the library and is refused. An unsigned value too
    // large for int64_t turns negative and fails against `lo`, which is above 0 in every call
    // here.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        throw std::runtime_error(std::string(what) + " must be a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v.get<int64_t>());
}

// The parser stores whole numbers from 0 up as unsigned, so a negative one or a fraction fails
// here, and the full 64-bit range is kept for seeds.
uint64_t unsignedOf(const json& v, const char* what) {
    if (!v.is_number_unsigned())
        throw std::runtime_error(std::string(what) + " must be a whole number");
    return v.get<uint64_t>();
}

// Both ends are allowed. The comparison is negated as a whole so that a NaN would fail too.
double numberIn(const json& v, double lo, double hi, const char* what) {
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
        throw std::runtime_error(std::string(what) + " must be a number from " + json(lo).dump() +
                                 " to " + json(hi).dump());
    return v.get<double>();
}

// One line, at most `max` bytes of it kept; false at the end of the input.
bool readLine(std::istream& in, std::string& out, size_t max, bool& tooLong) {
    // Bytes beyond `max` are read and dropped up to the newline, so memory stays bounded and the
    // next call starts on a new line. A line of exactly `max` bytes is not too long.
    out.clear();
    tooLong = false;
    std::streambuf* sb = in.rdbuf();
    for (;;) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Reading the buffer directly bypasses the stream's own state, so the end is marked by
            // hand. A last line without a newline still counts: "a\nb" gives "a", "b" and then
            // false.
            in.setstate(std::ios::eofbit);
            return !out.empty() || tooLong;
        }
        if (c == '\n') return true;
        if (out.size() < max)
            out.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
}

// The library accepts a repeated key without a word, so the text itself is searched for one, after
// the parse has shown it to be JSON.
json parseLine(const std::string& text) {
    json j = json::parse(text);
    if (const auto twice = scene_data::repeatedKey(text))
        throw std::runtime_error("the key \"" + twice->key + "\" appears twice, at byte " +
                                 std::to_string(twice->byte + 1));
    return j;
}

// The JSON library counts lines within the one line it was given: its place is ours.
std::string withoutLibraryPrefix(std::string what) {
    // "[json.exception.parse_error.101] parse error" becomes "parse error"; messages from
    // elsewhere pass unchanged.
    if (auto pos = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
        return what.substr(pos + 2);
    return what;
}

} // namespace

// Throws on the first bad value. A missing seed is an error, while a missing version or "ads"
// takes its default.
RecordHeader RecordHeader::fromJson(const json& j) {
    if (!j.is_object()) throw std::runtime_error("the first line is not a header");
    RecordHeader h;
    h.seed = unsignedOf(j.at("seed"), "\"seed\"");
    h.version = j.value("version", "");
    h.ads = j.value("ads", true);
    if (j.contains("format")) {
        const json& f = j["format"];
        // Tested ahead of the range so that a newer record gets a message saying so.
        if (f.is_number_unsigned() && f.get<uint64_t>() > kRecordFormat)
            throw std::runtime_error("its format " + f.dump() + " is newer than this game reads (" +
                                     std::to_string(kRecordFormat) + ")");
        h.format = intIn(f, 2, kRecordFormat, "\"format\"");
    } else {
        // Format 1 is known by having no "format" key; written out, a 1 is refused by the range
        // above.
        h.format = 1;
    }
    if (j.contains("window")) {
        const json& w = j["window"];
        if (!w.is_array() || w.size() != 2) throw std::runtime_error("\"window\" must be [w, h]");
        h.width = intIn(w[0], 100, 16384, "the window width");
        h.height = intIn(w[1], 100, 16384, "the window height");
    }
    return h;
}

// Problems with the header are kept in error() rather than thrown, so a caller looks there before
// reading on.
RecordStream::RecordStream(std::istream& in, bool keepFrameTimeLines)
    : in_(in), keepFrameTimeLines_(keepFrameTimeLines) {
    std::string text;
    bool tooLong = false;
    if (!readLine(in_, text, kMaxRecordLineBytes, tooLong)) {
        fail(in_.bad() ? "cannot read the file" : "the file is empty");
        return;
    }
    number_ = 1;
    try {
        if (tooLong) throw std::runtime_error("the line is too long");
        header_ = RecordHeader::fromJson(parseLine(text));
        if (header_.version != LUDO_VERSION)
            throw std::runtime_error("it was made by version \"" + header_.version +
                                     "\" and this is " LUDO_VERSION);
        lines_.push_back({1, std::move(text)}); // compared like any other
    } catch (const std::exception& e) {
        fail(withoutLibraryPrefix(e.what()));
    }
}

bool RecordStream::fail(const std::string& what) {
    // number_ is 0 until a first line has been read, and a message then names no line.
    if (error_.empty())
        error_ = number_ == 0 ? what : "line " + std::to_string(number_) + ": " + what;
    return false;
}

// Takes one line into the queues. False means the end or a failure, and error() tells which.
bool RecordStream::readOne() {
    if (!error_.empty()) return false;
    std::string text;
    bool tooLong = false;
    if (!readLine(in_, text, kMaxRecordLineBytes, tooLong))
        return in_.bad() ? fail("cannot read the file") : false;
    ++number_;
    try {
        if (tooLong)
            throw std::runtime_error("the line is longer than " +
                                     std::to_string(kMaxRecordLineBytes >> 20) + " MB");
        const json j = parseLine(text);
        if (!j.is_object()) throw std::runtime_error("expected an object");
        if (j.contains("dt")) {
            if (!j["dt"].is_array()) throw std::runtime_error("\"dt\" must be a list");
            // One line may hold the times of several frames.
            for (const json& d : j["dt"])
                dts_.push_back(numberIn(d, 0, 3600, "a frame time"));
            sinceFrameTime_ = 0;
            if (keepFrameTimeLines_) lines_.push_back({number_, std::move(text)});
            return true;
        }
        // nextFrameTime() reads on until a frame time turns up and queues what it passes, so this
        // limit bounds the queues.
        if (++sinceFrameTime_ > kMaxLinesWithoutFrameTime)
            throw std::runtime_error("more than " + std::to_string(kMaxLinesWithoutFrameTime) +
                                     " lines without a frame time");
        if (j.contains("input")) {
            const json& x = j["input"];
            if (!x.is_object()) throw std::runtime_error("\"input\" must be an object");
            // Starts as a press by path; "at", "key" and "closeAd" are tried first, in that order,
            // and with none of them "press" must be there.
            runtime::Runtime::Input e{runtime::Runtime::Input::Path, {}, {}, 0};
            if (x.contains("at")) {
                e.kind = runtime::Runtime::Input::At;
                if (!x["at"].is_array() || x["at"].size() != 2)
                    throw std::runtime_error("\"at\" must be [x, y]");
                e.world = {static_cast<float>(numberIn(x["at"][0], -1e9, 1e9, "a tap")),
                           static_cast<float>(numberIn(x["at"][1], -1e9, 1e9, "a tap"))};
                e.minHalf = x.contains("minHalf")
                                ? static_cast<float>(numberIn(x["minHalf"], 0, 1e9, "minHalf"))
                                : 0.0f;
            } else if (x.contains("key")) {
                e = {runtime::Runtime::Input::Key, x["key"].get<std::string>(), {}, 0};
            } else if (x.contains("closeAd")) {
                e.kind = runtime::Runtime::Input::CloseAd;
            } else {
                e.text = x.at("press").get<std::string>();
            }
            inputs_.emplace(unsignedOf(j.at("frame"), "\"frame\""), e);
        } else if (j.contains("sound")) {
            if (!j["sound"].is_string()) throw std::runtime_error("\"sound\" must be a name");
            // The number is not used, only checked.
            unsignedOf(j.at("frame"), "\"frame\"");
        } else if (j.contains("op")) {
            ++operations_;
        }
        // Reached by inputs, sounds, operations and lines of an unknown kind alike: all are there
        // to be compared.
        lines_.push_back({number_, std::move(text)});
        // Caught ahead of std::exception, its base, to give a readable message.
        return true;
    } catch (const std::bad_alloc&) {
        return fail("it does not fit in the memory there is");
    } catch (const std::exception& e) {
        return fail(withoutLibraryPrefix(e.what()));
    }
}

// Empty at the end of the record or after an error. Inputs and lines passed on the way wait in
// their queues.
std::optional<double> RecordStream::nextFrameTime() {
    while (dts_.empty())
        if (!readOne()) return std::nullopt;
    const double dt = dts_.front();
    dts_.pop_front();
    return dt;
}

std::vector<runtime::Runtime::Input> RecordStream::inputsFor(uint64_t frame) {
    std::vector<runtime::Runtime::Input> now;
    auto [lo, hi] = inputs_.equal_range(frame);
    for (auto it = lo; it != hi; ++it)
        now.push_back(it->second);
    // Earlier inputs that nobody asked for go too, so frames must be asked for in rising order.
    // With inputs for 3, 5 and 9, asking for 5 drops 3 and leaves 9.
    inputs_.erase(inputs_.begin(), hi);
    return now;
}

// Without `beyond`, an empty result can also mean that this frame has no more lines. With it,
// waiting frame times are thrown away to reach the next line, and cannot be played afterwards.
std::optional<RecordStream::Line> RecordStream::nextLine(bool beyond) {
    // Frame times ahead of the one being played belong to later frames: the line after
    // them is not this frame's.
    if (beyond) dts_.clear();
    while (lines_.empty() && dts_.empty()) {
        if (!readOne()) return std::nullopt;
        if (beyond) dts_.clear();
    }
    if (lines_.empty()) return std::nullopt;
    Line l = std::move(lines_.front());
    lines_.pop_front();
    return l;
}

// Reads to the end for the checks and counts that readOne() makes, emptying the queues before each
// line so that they never grow. A stop returns false with error() still empty.
bool RecordStream::skim(const std::function<bool()>& stop) {
    for (;;) {
        lines_.clear();
        dts_.clear();
        inputs_.clear();
        if (stop && stop()) return false;
        if (!readOne()) return error_.empty();
    }
}

InputSource::End StreamSource::beforeFrame(runtime::Runtime& e) {
    // The time comes first because fetching it also reads the inputs recorded ahead of it. The
    // frame about to run is numbered one above frameCount().
    dt_ = stream_.nextFrameTime();
    if (!dt_) return End::Exhausted;
    for (const runtime::Runtime::Input& input : stream_.inputsFor(e.frameCount() + 1))
        e.queue(input);
    return End::None;
}

std::optional<RecordSummary> checkRecord(std::istream& in, std::string* error,
                                         const std::function<bool()>& stop) {
    RecordStream s(in);
    const bool whole = s.error().empty() && s.skim(stop);
    std::string why = s.error();
    if (whole && s.operations() == 0) why = "it holds no operations to compare";
    // A run cut short without an error can only have been stopped.
    if (!whole && why.empty()) why = "stopped";
    if (!why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return RecordSummary{s.header(), s.lineCount(), s.operations()};
}

} // namespace ludo
