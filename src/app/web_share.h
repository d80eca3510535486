#pragma once
// The browser's "Share this match": the code of the session so far, kept as it is played,
// offered to the page (web/shell.html) whenever a game-completed dialog shows and withdrawn
// once it is answered. Nothing happens outside the browser.
#include <cstdint>

namespace runtime {
class Runtime;
}

namespace ludo {

void offerShareInBrowser(runtime::Runtime& e, uint64_t seed, bool ads);

} // namespace ludo
