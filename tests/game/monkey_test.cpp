// A short soak: random presses on every button, keys, taps and odd frame times over whole
// sessions, with the rules checked after every operation. scripts/soak.sh runs the long one.
#include "app/monkey.h"

#include <gtest/gtest.h>

namespace {

TEST(MonkeySoak, RandomInputNeverBreaksARuleOrTheProcess) {
    const ludo::MonkeyReport r = ludo::runMonkey(LUDO_SOURCE_ASSETS, 1, 24, 900);
    EXPECT_EQ(r.problem, "") << "session " << r.failedSeed;
    EXPECT_EQ(r.sessions, 24);
    EXPECT_GT(r.scenesLoaded, 48) << "the monkey moved between the menu and the board";
    EXPECT_GT(r.operations, 1000);
}

} // namespace
