/*
 * In the browser, listens for finished operations and calls the page's Module.onMatchCompleted
 * with the share code when a match completes, then with an empty string once the dialog is
 * answered yes or no; elsewhere it does nothing.
 */
#include "web_share.h"

#ifdef __EMSCRIPTEN__
#include "platform/runtime/runtime.h"
#include "share_code.h"

#include <emscripten.h>

#include <memory>
#endif

namespace ludo {

#ifdef __EMSCRIPTEN__
void offerShareInBrowser(runtime::Runtime& e, uint64_t seed, bool ads) {
    // The page's one game lives until the page goes.
    static std::unique_ptr<LiveShare> share;
    // Static, so it outlives this call; the callback below reads the static `share` without a
    // capture.
    static engine::Subscription offer;
    share = std::make_unique<LiveShare>(e, seed, ads);
    offer = e.afterOperation.subscribe([](std::string_view op) {
        if (op == "GameCompletedRoutine")
            EM_ASM(
                {
                    if (Module.onMatchCompleted) Module.onMatchCompleted(UTF8ToString($0));
                },
                share->code().c_str());
        else if (op == "yesGameCompleted" || op == "noGameCompleted")
            EM_ASM({
                if (Module.onMatchCompleted) Module.onMatchCompleted("");
            });
    });
}
#else
void offerShareInBrowser(runtime::Runtime&, uint64_t, bool) {
}
#endif

} // namespace ludo
