#pragma once
#include "platform/engine/log.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace ludo {

// The copy of the engine log on stderr. The engine log itself keeps every line; this copy
// keeps a person's terminal readable: errors always, each warning once (with the number of
// repeats at the end), and the per-move info lines only when asked for.
class ConsoleLog {
public:
    enum class Mode { Quiet, Normal, Verbose };
    ConsoleLog(engine::Log& log, Mode mode, std::FILE* out = stderr);
    ~ConsoleLog(); // reports the repeats
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

private:
    void write(engine::LogLevel level, std::string_view line);
    void print(std::string_view line);
    engine::Log& log_;
    Mode mode_;
    std::FILE* out_;
    int sink_;
    std::map<std::string, long, std::less<>> repeats_; // warning -> times seen after the first
};

} // namespace ludo
