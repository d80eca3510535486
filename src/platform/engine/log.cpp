/*
 * Hands each log line to the registered sinks in the order they were added; LogCapture is a sink
 * that stores copies of the lines.
 */
#include "log.h"

#include <algorithm>

namespace engine {

int Log::addSink(Sink sink) {
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

void Log::write(LogLevel level, std::string_view line) {
    for (auto& [id, sink] : sinks_)
        sink(level, line);
}

// The sink holds this, so the destructor must remove it, and the log must outlive the capture.
LogCapture::LogCapture(Log& log)
    : log_(log), id_(log.addSink([this](LogLevel, std::string_view l) { lines.emplace_back(l); })) {
}

LogCapture::~LogCapture() {
    log_.removeSink(id_);
}

int LogCapture::count(std::string_view line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

} // namespace engine
