/*
 * Filters engine log lines by level and mode through a sink that lives as long as the object, and
 * tallies repeated warnings for the destructor to print.
 */
#include "console_log.h"

namespace ludo {

// A run that logs a new warning every frame must not grow without bound for its summary.
constexpr size_t kDistinctWarnings = 1000;

ConsoleLog::ConsoleLog(engine::Log& log, Mode mode, std::FILE* out)
    : log_(log), mode_(mode), out_(out),
      sink_(log.addSink([this](engine::LogLevel l, std::string_view s) { write(l, s); })) {
}

ConsoleLog::~ConsoleLog() {
    // The sink's lambda holds this, so it goes before the members do.
    log_.removeSink(sink_);
    for (const auto& [line, times] : repeats_)
        if (times > 0) std::fprintf(out_, "(%ld more times) %s\n", times, line.c_str());
}

void ConsoleLog::print(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
}

void ConsoleLog::write(engine::LogLevel level, std::string_view line) {
    // Tested before the mode, so Quiet still prints errors.
    if (level == engine::LogLevel::Error) return print(line);
    if (mode_ == Mode::Quiet) return;
    if (mode_ == Mode::Verbose) return print(line);
    if (level == engine::LogLevel::Info) return;
    if (auto it = repeats_.find(line); it != repeats_.end()) {
        ++it->second;
        return;
    }
    // Once the table is full, a new warning is not remembered and prints each time it comes.
    if (repeats_.size() < kDistinctWarnings) repeats_.emplace(std::string(line), 0);
    print(line);
}

} // namespace ludo
