#pragma once
// Watching a match in the window: a record played back at its pace, drawn and with its sounds,
// under the viewer's controls (pause, jump to the next change of the board, speed, quit).
#include "console_log.h"
#include "loop.h"
#include "match_record.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdl {
class Window;
}

namespace ludo {

// A match to watch: how to set the engine up, what feeds the loop, and for a record its lines
// to check as they come.
struct Watched {
    RecordHeader header;
    // Makes the source once the engine is there.
    std::function<std::unique_ptr<InputSource>(runtime::Runtime&)> source;
    const std::vector<std::string>* lines = nullptr;    // null: nothing to check (a share code)
    double length = 0;                                  // match time at its end, 0 when unknown
    std::function<double(const InputSource&)> progress; // share played, when no length
    // Why the source stopped short (a share code that does not fit), empty when it did not.
    std::function<std::string(const InputSource&)> failure;
};

struct WatchSetup {
    std::string assetDir;
    ConsoleLog::Mode log = ConsoleLog::Mode::Normal;
    bool fullscreen = false;
    bool announce = false;     // say what happens on stdout, as the match plays back
    bool highContrast = false; // the board in the high-contrast theme
    // After every window frame (tests): what the viewer sees and the window to press keys on.
    struct View {
        runtime::Runtime& engine;
        sdl::Window& window;
        bool paused;
        bool ended; // the match has run to its end, or a line differed
        double speed;
        const std::string& difference;
    };
    std::function<void(const View&)> probe;
};

// Plays the match in a window until Escape or the window closes; its end stays on screen.
// Exit code: 0, 1 when a line differed (said on stderr and on screen, the playback stopped
// there), 2 when there is no window, the scenes fail to load or the source stopped short
// (said the same way), 128+n after a signal.
int watchMatch(const Watched& match, const WatchSetup& setup);

// `ludo --replay FILE --watch`.
int watchRecord(const std::string& path, const WatchSetup& setup);
// `ludo --match CODE`.
struct ShareCode;
int watchCode(const ShareCode& code, const WatchSetup& setup);

} // namespace ludo
