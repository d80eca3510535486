// On the real board every walk must leave the tracker naming the square the piece stands
// on: captures compare those names, not positions.
#include "app/autoplay.h"
#include "harness.h"
#include "platform/tween/curve.h"

#include <random>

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

// Every begin a body hears, with the frame of the walk it came in.
struct Heard : engine::Script {
    int* frame = nullptr;
    std::vector<std::pair<int, std::string>> begins;
    void onBeginTouch(engine::GameObject& other) override {
        begins.push_back({*frame, other.name()});
    }
};

// The contacts a walk is given when it starts must be the ones the frame-by-frame sweep meets:
// the same begins, in the same order, in the same frames, at any frame rate. Walks of every
// colour from every step and of every length, as the board makes them, each run by the
// tweens and beside it swept step by step on a twin body as the walk's frames move it.
TEST(BoardContacts, AWalksPlannedContactsAreThoseOfSweepingEachFrame) {
    Game game(3);
    GameScript& g = game.board(4);
    std::mt19937 random(7);
    int frame = 0, compared = 0;
    for (int walk = 0; walk < 400; ++walk) {
        const Colour c = kAllColours[random() % kColours];
        const int length = g.pathLength(c);
        const int from = int(random() % unsigned(length)); // steps already walked
        const int blocks = std::min(int(random() % 6) + 1, length - from);
        const double dt = std::array{kFrame, 1 / 60.0, 1 / 20.0, 0.1}[random() % 4];
        SCOPED_TRACE("walk " + std::to_string(walk) + ": " + std::string(capitalName(c)) +
                     " from step " + std::to_string(from) + ", " + std::to_string(blocks) +
                     " blocks, frames of " + std::to_string(dt) + " s");
        engine::GameObject& walker = *g.piece(c, 0).object;
        engine::GameObject& twin = *g.piece(c, 1).object;
        const engine::Vec3 start =
            from == 0 ? g.piece(c, 0).startPos : g.colour(c).movementBlocks[from - 1]->position();
        std::vector<engine::Vec3> points;
        for (int k = from; k < from + blocks; ++k)
            points.push_back(g.colour(c).movementBlocks[k]->position());
        Heard& planned = walker.add<Heard>();
        Heard& swept = twin.add<Heard>();
        planned.frame = swept.frame = &frame;
        walker.setPosition(start);
        twin.setPosition(start);

        // The walk as the tweens run it.
        const bool path = points.size() >= 2;
        game.engine->tweens().moveTo(
            walker,
            tween::Hash({path ? "path" : "position",
                         path ? tween::Value(points) : tween::Value(points[0]), "speed", 125}));
        for (frame = 1; game.engine->tweens().count() > 0 && frame < 1000; ++frame)
            game.engine->frame(dt);
        ASSERT_EQ(game.engine->tweens().count(), 0u);

        // The same walk's frames, each swept in pieces of at most five units on the twin.
        std::optional<tween::Curve> curve;
        if (path) curve.emplace(start, points);
        const double travel = curve ? curve->travel() : (points[0] - start).length();
        const double along = curve ? curve->length() : travel;
        auto at = [&](float p) { return curve ? curve->at(p) : start + (points[0] - start) * p; };
        double elapsed = 0;
        float progress = 0;
        for (frame = 1; frame < 1000; ++frame) {
            elapsed += static_cast<float>(dt);
            const bool done = elapsed >= travel / 125;
            float target = tween::evaluate(tween::Ease::EaseOutExpo,
                                           done ? 1.0f : float(elapsed / (travel / 125)));
            if (done && !curve) target = 1;
            const int pieces =
                int(std::clamp(std::ceil(std::fabs(target - progress) * along / 5), 1.0, 4096.0));
            for (int k = 1; k <= pieces; ++k) {
                const float p = k == pieces
                                    ? target
                                    : progress + (target - progress) * (float(k) / float(pieces));
                twin.sweepTo(done && k == pieces && !curve ? points[0] : at(p));
            }
            progress = target;
            if (done) break;
        }
        EXPECT_FALSE(swept.begins.empty());
        EXPECT_EQ(planned.begins, swept.begins);
        compared += planned.begins == swept.begins;
        planned.enabled = swept.enabled = false;
    }
    EXPECT_EQ(compared, 400);
}

} // namespace
} // namespace ludo::test
