// Players' first complaint about a dice game is a dice that feels rigged.
#include "harness.h"

#include <array>

namespace ludo::test {
namespace {

// Chi-square of observed counts against a uniform expectation.
double chiSquare(const std::array<int, 6>& counts, int total) {
    const double expected = total / 6.0;
    double chi = 0;
    for (int c : counts)
        chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST(DiceFairness, RollsThroughTheRollButtonAreUniformFromOneToSix) {
    // Five degrees of freedom: 20.52 is the 0.1 % critical value. Seeds are fixed, so this
    // either always passes or always fails: a bias, not bad luck.
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Game game(seed);
        GameScript& g = game.board(4);
        std::array<int, 6> counts{};
        const int rolls = 60000;
        for (int i = 0; i < rolls; ++i) {
            g.DiceRoll();
            const int v = g.selectDiceNumAnimation;
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 6);
            int shown = 0;
            for (int k = 0; k < 6; ++k)
                shown += g.diceFaces[k]->showing() ? k + 1 : 0;
            ASSERT_EQ(shown, v) << "exactly the rolled face shows";
            ++counts[v - 1];
        }
        EXPECT_LT(chiSquare(counts, rolls), 20.52);
    }
}

TEST(DiceFairness, TheChiSquareCheckRejectsALoadedDice) {
    // The same check on a dice that favours six by a few percent must fail.
    std::array<int, 6> loaded = {9700, 9700, 9700, 9700, 9700, 11500};
    EXPECT_GT(chiSquare(loaded, 60000), 20.52);
}

} // namespace
} // namespace ludo::test
