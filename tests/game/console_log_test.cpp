// The console copy of the engine log: errors always, each warning once with its count,
// per-move lines only when asked for; the engine log itself keeps every line.
#include "app/console_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ludo {
namespace {

// Returns what a console in this mode prints when the lines are written to the engine log, as one
// string. The text goes through a temporary file because the console log writes to a C stream.
std::string console(ConsoleLog::Mode mode, engine::Log& log,
                    const std::vector<std::pair<engine::LogLevel, std::string>>& lines) {
    std::FILE* f = std::tmpfile();
    {
        // It listens to the log, so the lines below are written to the log and not to it. Its
        // scope must close before the file is measured, so that anything it prints as it goes away
        // is part of the result.
        ConsoleLog c(log, mode, f);
        for (const auto& [level, line] : lines)
            log.write(level, line);
    }
    // After the last write the file position is the length of the text. The rewind must then come
    // before the read, both to start at the top and because a C stream may not switch from writing
    // to reading without it.
    std::string out(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    std::fclose(f);
    return out;
}

TEST(ConsoleLog, EachModeShowsWhatAPersonNeeds) {
    using L = engine::LogLevel;
    // One warning comes three times, so the normal mode prints it once and ends with "2 more
    // times". The other warning comes once and gets no count, and the repeated error is printed
    // both times.
    const std::vector<std::pair<L, std::string>> lines = {
        {L::Warning, "tween: unknown ease"}, {L::Info, "currentPlayerName = RED"},
        {L::Warning, "tween: unknown ease"}, {L::Error, "scene broken"},
        {L::Warning, "tween: unknown ease"}, {L::Warning, "audio: no device"},
        {L::Error, "scene broken"}};
    struct Case {
        ConsoleLog::Mode mode;
        const char* shows;
    };
    const Case cases[] = {
        {ConsoleLog::Mode::Quiet, "scene broken\nscene broken\n"},
        {ConsoleLog::Mode::Normal,
         "tween: unknown ease\nscene broken\naudio: no device\nscene broken\n"
         "(2 more times) tween: unknown ease\n"},
        {ConsoleLog::Mode::Verbose,
         "tween: unknown ease\ncurrentPlayerName = RED\ntween: unknown ease\nscene broken\n"
         "tween: unknown ease\naudio: no device\nscene broken\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        engine::Log log;
        // This second listener on the same log must receive all seven lines, whatever the console
        // leaves out.
        engine::LogCapture kept(log);
        EXPECT_EQ(console(c.mode, log, lines), c.shows);
        EXPECT_EQ(kept.lines.size(), lines.size()) << "the engine log keeps every line";
    }
}

} // namespace
} // namespace ludo
