#pragma once
#include "look/announcer.h"

#include <memory>

namespace ludo {

// The announcer of a run: its sentences on stdout, one a line (--announce), and in the
// browser in the page's live region as well, where they always go.
std::unique_ptr<Announcer> startAnnouncer(runtime::Runtime& engine, bool toStdout);

} // namespace ludo
