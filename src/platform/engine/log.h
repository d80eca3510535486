#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine log: one line per call, handed to every sink. Tests add a sink to capture.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    int addSink(Sink sink);
    void removeSink(int id);

    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
    void write(LogLevel level, std::string_view line);

private:
    std::vector<std::pair<int, Sink>> sinks_;
    int nextId_ = 1;
};

// Collects lines; for tests and for the match record.
struct LogCapture {
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    int count(std::string_view line) const;
    std::vector<std::string> lines;

private:
    Log& log_;
    int id_;
};

} // namespace engine
