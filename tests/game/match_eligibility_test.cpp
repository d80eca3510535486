// The roll, and 0.8 s later the pieces that may move with it or the hand-over.
#include "match_helpers.h"

namespace ludo::test {
namespace {

constexpr int L = 57; // every colour's path on the board

// Red has the first turn on a new board; tests that roll without setting a side rely on that.
class MatchEligibility : public testing::Test {
protected:
    void SetUp() override { g = &game.board(4); }
    Game game;
    GameScript* g = nullptr;
};

TEST_F(MatchEligibility, HighlightsExactlyThePiecesThatMayMove) {
    struct Case {
        const char* what;
        int dice;
        std::array<int, 4> steps;
        std::array<bool, 4> eligible;
    };
    // A piece on the path may move when its steps plus the roll do not pass 57; one at 0 needs a
    // six. With a 3, 54 reaches 57 and is eligible, while 55 would reach 58 and is not. With a 6
    // the last eligible count is 51.
    const Case cases[] = {
        {"a six with all at the start", 6, {0, 0, 0, 0}, {true, true, true, true}},
        {"exactly home is eligible, one past is not",
         3,
         {L - 3, L - 2, 20, 0},
         {true, false, true, false}},
        {"one to go with a one", 1, {L - 1, L, L, 1}, {true, false, false, true}},
        {"home pieces never, also on a six", 6, {L, L, 0, L}, {false, false, true, false}},
        {"a six: start pieces next to path pieces",
         6,
         {0, 30, L - 6, L - 5},
         {true, true, true, false}},
        {"a six: the rule goes on after a path piece",
         6,
         {L - 2, 0, L - 1, 0},
         {false, true, false, true}},
        {"a two along the path", 2, {5, L - 1, 0, L - 2}, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new board for each case, so that no highlight or step count of the case before
        // remains.
        g = &game.board(4);
        for (int n = 0; n < kPiecesPerColour; ++n)
            placePiece(*g, pieceIndex(Colour::Red, n), c.steps[n]);
        roll(game, c.dice);
        for (int n = 0; n < kPiecesPerColour; ++n) {
            EXPECT_EQ(g->piece(Colour::Red, n).border->showing(), c.eligible[n]) << n;
            EXPECT_EQ(g->piece(Colour::Red, n).button->interactable, c.eligible[n]) << n;
        }
        // The player now picks: red keeps the turn and the roll button stays disabled.
        EXPECT_EQ(g->playerTurn, "RED");
        EXPECT_FALSE(g->DiceRollButton->interactable);
        // The rolled value is kept for the move still to come; a hand-over sets it to 0 instead.
        EXPECT_EQ(g->selectDiceNumAnimation, c.dice);
    }
}

TEST_F(MatchEligibility, NothingIsHighlightedBeforeTheWaitIsOver) {
    // DiceRoll() is called directly, not through roll(), so that the clock can stop inside the 0.8
    // s wait. At 0.7 s nothing shows; at 0.7 + 0.15 = 0.85 s all four pieces do, since a six lets
    // them leave the start.
    g->randomNo = rolling({6});
    g->DiceRoll();
    game.seconds(0.7);
    for (int n = 0; n < kPiecesPerColour; ++n) {
        EXPECT_FALSE(g->piece(Colour::Red, n).border->activeSelf());
        EXPECT_FALSE(g->piece(Colour::Red, n).button->interactable);
    }
    game.seconds(0.15);
    for (int n = 0; n < kPiecesPerColour; ++n)
        EXPECT_TRUE(g->piece(Colour::Red, n).border->showing());
}

TEST(MatchHandOver, WithNoPieceToMoveTheTurnPassesByTheTable) {
    struct Case {
        int players;
        Colour side;
        Colour next;
    };
    using C = Colour;
    // With four players the turn runs red, blue, green, yellow, which is not the order of the
    // piece indices. Three players leave out green, so blue passes to yellow; two play red against
    // green.
    const Case cases[] = {
        {4, C::Red, C::Blue},   {4, C::Blue, C::Green}, {4, C::Green, C::Yellow},
        {4, C::Yellow, C::Red}, {3, C::Red, C::Blue},   {3, C::Blue, C::Yellow},
        {3, C::Yellow, C::Red}, {2, C::Red, C::Green},  {2, C::Green, C::Red},
    };
    for (const Case& c : cases) {
        // Six is left out: with all pieces at the start it would let them move, and no hand-over
        // would follow.
        for (int dice = 1; dice <= 5; ++dice) {
            SCOPED_TRACE(std::to_string(c.players) + " players, " +
                         std::string(colourWord(c.side)) + " rolls " + std::to_string(dice));
            Game game;
            GameScript& g = game.board(c.players);
            g.setSide(c.side);
            roll(game, dice);
            EXPECT_EQ(g.playerTurn, colourWord(c.next));
            for (int n = 0; n < kPiecesPerColour; ++n) {
                EXPECT_FALSE(g.piece(c.side, n).border->activeSelf());
                EXPECT_FALSE(g.piece(c.side, n).button->interactable);
            }
            // The next turn is prepared at once.
            EXPECT_TRUE(g.DiceRollButton->interactable);
            EXPECT_EQ(g.selectDiceNumAnimation, 0);
            EXPECT_EQ(g.diceRoll->position(), g.colour(c.next).diceRollPos->position());
            EXPECT_TRUE(g.colour(c.next).frame->activeSelf());
            for (engine::GameObject* face : g.diceFaces)
                EXPECT_FALSE(face->activeSelf());
        }
    }
}

TEST_F(MatchEligibility, EveryRollShowsOnlyTheFaceOfItsValue) {
    for (int v = 1; v <= 6; ++v) {
        SCOPED_TRACE(v);
        g = &game.board(4);
        g->randomNo = rolling({v});
        game.clearPlays();
        g->DiceRoll();
        // No time passes between the roll and these checks: value, sound, button and face are all
        // set within the DiceRoll() call.
        EXPECT_EQ(g->selectDiceNumAnimation, v);
        EXPECT_EQ(game.plays("dice"), 1);
        EXPECT_FALSE(g->DiceRollButton->interactable);
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(g->diceFaces[k - 1]->activeSelf(), k == v) << "face " << k;
    }
    // The board's own generator: every value from 1 to 6 turns up, and only those.
    g = &game.board(4);
    // Indexed by the value itself, so slot 0 stays unused. The range is asserted before the value
    // is used as an index.
    std::array<int, 7> seen{};
    for (int i = 0; i < 600; ++i) {
        g->DiceRoll();
        const int v = g->selectDiceNumAnimation;
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        ++seen[v];
        for (int k = 1; k <= 6; ++k)
            ASSERT_EQ(g->diceFaces[k - 1]->activeSelf(), k == v);
    }
    // An even spread gives 600 / 6 = 100 of each value; asking for more than half of that leaves
    // room for chance.
    for (int v = 1; v <= 6; ++v)
        EXPECT_GT(seen[v], 50) << v;
}

TEST_F(MatchEligibility, ARollAfterTheMatchIsDecidedShowsAFaceAndNothingMore) {
    g->setSide(kNobody);
    const engine::Vec3 dice = g->diceRoll->position();
    OperationCounter ops(game);
    // For a side on turn with its pieces at the start, a six would highlight all four; with nobody
    // to move it must highlight none.
    roll(game, 6);
    EXPECT_TRUE(g->diceFaces[5]->activeSelf());
    EXPECT_FALSE(g->DiceRollButton->interactable);
    EXPECT_EQ(g->playerTurn, "NONE");
    // No hand-over takes place, so the value is not reset to 0 and the dice stays on its spot.
    EXPECT_EQ(g->selectDiceNumAnimation, 6);
    EXPECT_EQ(g->diceRoll->position(), dice);
    for (const PieceState& p : g->pieces) {
        EXPECT_FALSE(p.border->activeSelf());
        EXPECT_FALSE(p.button->interactable);
    }
    // This goes well past the 0.8 s wait: by then the engine has invoked no InitializeDice, and no
    // routine is left that could still act on the roll.
    game.seconds(2);
    EXPECT_EQ(ops["InitializeDice"], 0);
    EXPECT_EQ(game.engine->routineCount(), 0u);
}

} // namespace
} // namespace ludo::test
