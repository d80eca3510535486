#include "announce_out.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace ludo {

std::unique_ptr<Announcer> startAnnouncer(runtime::Runtime& engine, bool toStdout) {
    AnnouncerWording wording;
#ifdef __EMSCRIPTEN__
    // A touch screen's reader taps twice on what it names.
    wording.roll = EM_ASM_INT({ return Module.ludoTouchHints ? 1 : 0; })
                       ? "Double tap the dice to roll."
                       : "Roll with Space.";
#else
    if (!toStdout) return nullptr;
#endif
    return std::make_unique<Announcer>(
        engine,
        [&engine, toStdout](const std::string& sentence, Announcer::Urgency urgency) {
#ifdef __EMSCRIPTEN__
            EM_ASM(
                {
                    if (Module.ludoSpeak) Module.ludoSpeak(UTF8ToString($0), $1);
                },
                sentence.c_str(), urgency == Announcer::Urgency::Assertive ? 1 : 0);
#else
            (void)urgency;
#endif
            if (!toStdout) return;
            // Flushed each line: a screen reader follows a window match as it is played. A
            // closed or full output ends the run; main says why.
            if (std::fputs((sentence + "\n").c_str(), stdout) < 0 || std::fflush(stdout) != 0)
                engine.quit();
        },
        wording);
}

} // namespace ludo
