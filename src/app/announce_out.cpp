#include "announce_out.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <nlohmann/json.hpp>

namespace {
// The page's buttons for the dialog showing answer through these: a press as a finger's.
runtime::Runtime* pageEngine = nullptr;
std::vector<std::string> pageButtons;
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ludo_answer(int button) {
    if (pageEngine && button >= 0 && button < static_cast<int>(pageButtons.size()))
        pageEngine->pressObject(pageButtons[static_cast<size_t>(button)]);
}
#endif

namespace ludo {

std::unique_ptr<Announcer> startAnnouncer(runtime::Runtime& engine, bool toStdout) {
    AnnouncerWording wording;
#ifdef __EMSCRIPTEN__
    // A touch screen's reader taps twice on what it names.
    if (EM_ASM_INT({ return Module.ludoTouchHints ? 1 : 0; }))
        wording.roll = "Double tap the dice to roll.";
#else
    if (!toStdout) return nullptr;
#endif
    auto announcer = std::make_unique<Announcer>(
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
#ifdef __EMSCRIPTEN__
    pageEngine = &engine;
    announcer->onDialog = [](const Announcer::Dialog& d) {
        nlohmann::json buttons = nlohmann::json::array();
        pageButtons.clear();
        for (const Announcer::DialogButton& b : d.buttons) {
            buttons.push_back({{"label", b.label}, {"key", b.key}});
            pageButtons.push_back(b.path);
        }
        const std::string j = nlohmann::json{{"message", d.message}, {"buttons", buttons}}.dump();
        EM_ASM(
            {
                if (Module.ludoDialog) Module.ludoDialog(JSON.parse(UTF8ToString($0)));
            },
            j.c_str());
    };
#endif
    return announcer;
}

} // namespace ludo
