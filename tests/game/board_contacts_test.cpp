// On the real board every walk must leave the tracker naming the square the piece stands
// on: captures compare those names, not positions.
#include "app/autoplay.h"
#include "harness.h"

namespace ludo::test {
namespace {

TEST(BoardContacts, EveryPieceRecordsTheSquareItStandsOnAfterEveryTurn) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE("players " + std::to_string(players));
        Game game(static_cast<uint64_t>(players) * 11);
        game.board(players);
        int checks = 0;
        std::string problem;
        engine::Subscription listener =
            game.engine->afterOperation.subscribe([&](std::string_view op) {
                if (op != "InitializeDice" || !problem.empty()) return;
                GameScript& g = game.controller();
                for (int p = 0; p < kPieces; ++p) {
                    if (!isSeated(seatingFor(players), pieceColour(p))) continue;
                    const int s = g.pieces[p].steps;
                    const std::string expected =
                        s == 0 ? "none"
                               : g.colours[index(pieceColour(p))].movementBlocks[s - 1]->name();
                    if (PieceTracker::colName[p] != expected)
                        problem = pieceName(p) + " at step " + std::to_string(s) + " records \"" +
                                  PieceTracker::colName[p] + "\", expected \"" + expected + "\"";
                    ++checks;
                }
            });
        Autoplay autoplay(5, 1);
        for (int frame = 0; frame < 200000 && !autoplay.step(*game.engine); ++frame)
            game.engine->frame(kFrame);
        EXPECT_TRUE(game.controller().gameCompletedScreen->showing());
        EXPECT_EQ(problem, "");
        EXPECT_GT(checks, 100);
        listener.reset();
    }
}

} // namespace
} // namespace ludo::test
