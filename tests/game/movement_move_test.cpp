// The move commands: entry, walk, house entry, refusal and the stuck pass; the walk request.
#include "match_helpers.h"
#include "movement/move_request.h"

namespace ludo::test {
namespace {

// Checks the move commands on a real board: where a piece ends up, whose turn follows, and when
// the next turn is prepared. The fixture works with red II: place() sets its step count, and
// rollAndPress() sends a chosen roll and a press through the real input path. A move settles
// steps, turn and house count inside the press; the walk then plays out over later frames, and its
// end runs InitializeDice. Checks made before settle() therefore see the rules' result, and those
// after it see the position on the board. Refusals call movePiece directly on a state set by hand.
class MovementCommand : public testing::Test {
protected:
    void SetUp() override { g = &game.board(4); }

    // Red II at step count `steps`, the other red pieces at the start.
    void place(int steps) {
        for (int n = 0; n < kPiecesPerColour; ++n)
            placePiece(*g, pieceIndex(Colour::Red, n), n == kPiece ? steps : 0);
        // Placing is preparation, so sounds up to here are dropped and the tests can expect
        // exactly one "player" sound.
        game.clearPlays();
    }
    // A roll of `dice` through the real roll and eligibility test, then a press on red II.
    bool rollAndPress(int dice) {
        // The result is that of the press: false if the roll left the piece's button unable to
        // take it.
        roll(game, dice);
        return game.press(piecePath(kPiece));
    }
    static constexpr int kPiece = 1; // RED PLAYER II
    Game game;
    // Points into the current scene, so it has to be fetched again after every further call of
    // board().
    GameScript* g = nullptr;
};

TEST_F(MovementCommand, EachMoveWalksItsBlocksInOrderAndLeavesTheTurnAsTheRulesSay) {
    struct Case {
        const char* what;
        int steps, dice;
        // A piece with s steps stands on block s - 1, so a walk starts at the block whose index is
        // its old step count. From 10 with a four it enters blocks 10 to 13 and ends at 14 steps.
        int firstBlock, blocks; // the blocks walked onto
        const char* turnAfter;
        bool houseEntry;
    };
    const Case cases[] = {
        {"entry move on a six", 0, 6, 0, 1, "RED", false},
        {"one step", 5, 1, 5, 1, "BLUE", false},
        {"four steps from 10", 10, 4, 10, 4, "BLUE", false},
        {"a six along the path", 20, 6, 20, 6, "RED", false},
        {"a six with seven to go", 50, 6, 50, 6, "RED", false},
        {"exactly home with three", 54, 3, 54, 3, "RED", true},
        {"exactly home with a six", 51, 6, 51, 6, "RED", true},
        {"exactly home with one", 56, 1, 56, 1, "RED", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new board for each case, since the one before has moved pieces and perhaps passed the
        // turn.
        game.board(4);
        g = &game.controller();
        // Gives the name check below something to tell apart: a move home leaves the previous
        // mover's name standing, any other move writes red II's.
        g->setMover(pieceIndex(Colour::Green, 3)); // the previous mover
        place(c.steps);
        BlockRecorder& walked = recordBlocks(game, kPiece);
        OperationCounter ops(game);
        game.log->lines.clear();

        ASSERT_TRUE(rollAndPress(c.dice));
        // The six that brings a piece out counts as one step, not six; otherwise the roll is
        // added, so 54 and a three make 57, which is home.
        const int after = c.steps == 0 ? 1 : c.steps + c.dice;
        // Everything but the walk is settled before the piece has moved.
        EXPECT_EQ(g->pieces[kPiece].steps, after);
        EXPECT_EQ(g->playerTurn, c.turnAfter);
        EXPECT_EQ(g->currentPlayerName, c.houseEntry ? "GREEN PLAYER IV" : "RED PLAYER II");
        EXPECT_EQ(g->colour(Colour::Red).totalInHouse, c.houseEntry ? 1 : 0);
        EXPECT_EQ(game.log->count("Cool !!"), c.houseEntry ? 1 : 0);
        EXPECT_EQ(g->pieces[kPiece].button->enabled, !c.houseEntry);
        // Zero at this point because the turn is prepared by the end of the walk, not by the
        // press.
        EXPECT_EQ(ops["InitializeDice"], 0);
        EXPECT_EQ(game.plays("player"), 1);

        game.settle();
        // The block range is half open, so this one names just the final block. The entry move is
        // held to that alone; every other walk has to match the full list in order.
        EXPECT_EQ(walked.entered.back(), blockNames(*g, Colour::Red, after - 1, after).back());
        if (c.steps > 0) {
            EXPECT_EQ(walked.entered,
                      blockNames(*g, Colour::Red, c.firstBlock, c.firstBlock + c.blocks));
        }
        // The last block walked onto: 54 with a three gives index 54 + 3 - 1 = 56.
        const engine::Vec3 target =
            g->colour(Colour::Red).movementBlocks[c.firstBlock + c.blocks - 1]->position();
        EXPECT_LT((g->pieces[kPiece].object->position() - target).length(), 0.5f);
        EXPECT_EQ(ops["InitializeDice"], 1);
        EXPECT_TRUE(g->DiceRollButton->interactable);
    }
}

TEST_F(MovementCommand, TheTurnPreparationRunsOnceWithThePieceAlreadyOnItsBlock) {
    // A position far off the board, so that a callback that never ran cannot pass for one on the
    // right block.
    engine::Vec3 atCallback{1e9f, 0, 0};
    int calls = 0;
    engine::Subscription listener = game.engine->afterOperation.subscribe([&](std::string_view op) {
        if (op != "InitializeDice") return;
        ++calls;
        atCallback = g->pieces[kPiece].object->position();
    });
    place(10);
    ASSERT_TRUE(rollAndPress(4));
    EXPECT_EQ(calls, 0); // never inside the press
    game.settle();
    // Time for a second, late call to show itself after everything has come to rest.
    game.seconds(3);
    listener.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(atCallback, g->pieces[kPiece].object->position());
    // Ten steps and a four make 14, and the fourteenth step is block 13.
    EXPECT_LT((atCallback - g->colour(Colour::Red).movementBlocks[13]->position()).length(), 0.5f);
}

TEST_F(MovementCommand, AHomePieceIsSwitchedOffForTheRestOfTheMatch) {
    place(54);
    ASSERT_TRUE(rollAndPress(3));
    EXPECT_FALSE(game.press(piecePath(kPiece))); // a second press is not delivered
    game.settle();
    // Red still has the turn because a move into the house keeps it, so this roll tests red's own
    // pieces again.
    roll(game, 6); // the others come out on a six; red II stays off
    EXPECT_FALSE(g->pieces[kPiece].button->enabled);
    EXPECT_FALSE(g->pieces[kPiece].border->activeSelf());
    EXPECT_FALSE(game.press(piecePath(kPiece)));
    EXPECT_EQ(g->pieces[kPiece].steps, 57);
}

TEST_F(MovementCommand, ARefusedPiecePassesTheTurnOnlyWhenItsColourIsOtherwiseStuck) {
    struct Case {
        const char* what;
        int steps, dice;
        std::array<int, 3> others; // red I, III, IV
        const char* turn;          // side to move when pressed
        const char* line;          // nullptr: no line
        bool passes;
    };
    // The number in each line is 57 less the steps: 3 from 54, 4 from 53, 1 from 56, 47 from 10.
    // The turn passes in the rows where a line is written, the roll is below six and the three
    // other pieces are at the start. A piece on the path keeps the turn, and so does a six, which
    // can bring another piece out.
    const Case cases[] = {
        {"short of the house, others at the start",
         54,
         5,
         {0, 0, 0},
         "RED",
         "You need 3 to enter into the house.",
         true},
        {"short of the house, one other on the path",
         54,
         5,
         {0, 12, 0},
         "RED",
         "You need 3 to enter into the house.",
         false},
        {"short of the house, one other home",
         53,
         6,
         {0, 0, 57},
         "RED",
         "You need 4 to enter into the house.",
         false},
        {"short of the house on a six",
         53,
         6,
         {0, 0, 0},
         "RED",
         "You need 4 to enter into the house.",
         false},
        {"one short", 56, 2, {0, 0, 0}, "RED", "You need 1 to enter into the house.", true},
        {"not this colour's turn",
         10,
         3,
         {0, 0, 0},
         "YELLOW",
         "You need 47 to enter into the house.",
         true},
        {"at the start without a six", 0, 5, {0, 0, 0}, "RED", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.board(4);
        g = &game.controller();
        OperationCounter ops(game);
        placePiece(*g, kPiece, c.steps);
        for (int i = 0, n = 0; n < kPiecesPerColour; ++n)
            if (n != kPiece) placePiece(*g, pieceIndex(Colour::Red, n), c.others[i++]);
        // Side, roll and buttons are set by hand, because a real roll would not offer a press in
        // each of these states, such as red pressed on yellow's turn.
        g->setSide(sideOf(c.turn));
        g->selectDiceNumAnimation = c.dice;
        // Off beforehand, so that finding it on afterwards shows that the pass prepared the next
        // turn.
        g->DiceRollButton->interactable = false;
        for (int n = 0; n < kPiecesPerColour; ++n) {
            // All four are lit and pressable first, so the checks below see the refused move clear
            // them, pass or no pass.
            g->piece(Colour::Red, n).border->setActive(true);
            g->piece(Colour::Red, n).button->interactable = true;
        }
        game.log->lines.clear();
        game.clearPlays();

        g->movePiece(kPiece);
        EXPECT_EQ(game.plays("player"), 1);
        EXPECT_EQ(game.log->lines.size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(game.log->count(c.line), 1);
        }
        EXPECT_EQ(g->pieces[kPiece].steps, c.steps);
        EXPECT_EQ(g->currentPlayerName, "none");
        EXPECT_EQ(g->colour(Colour::Red).totalInHouse, 0);
        EXPECT_EQ(game.engine->tweens().count(), 0u);
        for (int n = 0; n < kPiecesPerColour; ++n) {
            EXPECT_FALSE(g->piece(Colour::Red, n).border->activeSelf());
            EXPECT_FALSE(g->piece(Colour::Red, n).button->interactable);
        }
        // The pass hands the turn on at once, with the turn prepared for blue.
        EXPECT_EQ(g->playerTurn, c.passes ? "BLUE" : c.turn);
        EXPECT_EQ(g->DiceRollButton->interactable, c.passes);
        // A pass clears the roll for the next side; without one the roll stays, so another red
        // piece can still be considered for it.
        EXPECT_EQ(g->selectDiceNumAnimation, c.passes ? 0 : c.dice);
        if (c.passes) {
            EXPECT_EQ(g->diceRoll->position(), g->colour(Colour::Blue).diceRollPos->position());
        }
        game.settle();
        EXPECT_EQ(ops["InitializeDice"], 0); // never through a walk
    }
}

TEST(MovementNextColour, AMoveBelowSixPassesTheTurnByTheTableForThePlayerCount) {
    struct Case {
        int players;
        Colour mover;
        const char* next;
    };
    const Case cases[] = {
        {4, Colour::Red, "BLUE"},
        {4, Colour::Blue, "GREEN"},
        {4, Colour::Green, "YELLOW"},
        {4, Colour::Yellow, "RED"},
        {3, Colour::Red, "BLUE"},
        {3, Colour::Blue, "YELLOW"},
        {3, Colour::Yellow, "RED"},
        {2, Colour::Red, "GREEN"},
        {2, Colour::Green, "RED"},
        // A board started without the menu has no next colour: the turn stays.
        {0, Colour::Red, "RED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, " + std::string(colourWord(c.mover)));
        Game game;
        GameScript& g = game.board(c.players);
        const int p = pieceIndex(c.mover, 3);
        // From 30 a two ends on 32, well short of the house, so neither a refusal nor a house
        // entry can affect the turn.
        placePiece(g, p, 30);
        g.setSide(c.mover);
        roll(game, 2);
        ASSERT_TRUE(game.press(piecePath(p)));
        // The turn changes within the press, and the second check after the walk makes sure that
        // preparing the turn does not move it on again.
        EXPECT_EQ(g.playerTurn, c.next); // already while the piece walks
        game.settle();
        EXPECT_EQ(g.playerTurn, c.next);
        EXPECT_EQ(g.pieces[p].steps, 32);
    }
}

TEST_F(MovementCommand, AMoveTouchesOnlyItsOwnColoursBordersAndButtons) {
    placePiece(*g, kPiece, 10);
    g->setSide(Colour::Red);
    g->selectDiceNumAnimation = 4;
    // A mixed pattern: borders lit on even indexes, buttons off on every third. A move that
    // switched another colour's pieces all on or all off would then differ from the snapshot.
    for (int p = 0; p < kPieces; ++p) {
        g->pieces[p].border->setActive(p % 2 == 0);
        g->pieces[p].button->interactable = p % 3 != 0;
    }
    const ColourSnapshot green = snapshot(*g, Colour::Green), blue = snapshot(*g, Colour::Blue),
                         yellow = snapshot(*g, Colour::Yellow);
    g->movePiece(kPiece);
    EXPECT_EQ(snapshot(*g, Colour::Green), green);
    EXPECT_EQ(snapshot(*g, Colour::Blue), blue);
    EXPECT_EQ(snapshot(*g, Colour::Yellow), yellow);
    EXPECT_EQ(snapshot(*g, Colour::Red), (ColourSnapshot{{}, {true, true, true, true}, {}}));
}

// The request the move commands hand to the tweening library: the points, then the same six
// settings.
TEST(MovementRequest, GivesThePointsThenTheSameSixSettings) {
    Game game;
    GameScript& g = game.board(4);
    engine::GameObject& controller = g.owner();
    const std::vector<engine::Vec3> six = {{1, 2, 0}, {3, 4, 0},  {5, 6, 0},
                                           {7, 8, 0}, {9, 10, 0}, {11, 12, 0}};
    const std::vector<engine::Vec3> cases[] = {{{-228, 38, 0}}, {{1, 2, 0}, {3, 4, 0}}, six};
    // Taken by reference because the path check compares addresses; a copy made here would be a
    // different object from the one in cases.
    for (const std::vector<engine::Vec3>& points : cases) {
        SCOPED_TRACE(std::to_string(points.size()) + " points");
        const tween::Move m = moveRequest(points, controller);
        // A single point travels as a position with no path, two or more as a path with no
        // position, so exactly one of the two is set.
        if (points.size() == 1) {
            EXPECT_EQ(m.path, nullptr);
            EXPECT_EQ(m.position, points[0]);
        } else {
            // The request refers to the caller's vector without copying it, so the points have to
            // live as long as the request is read.
            EXPECT_EQ(m.path, &points) << "the walk's own points, read in place";
            EXPECT_EQ(m.position, std::nullopt);
        }
        EXPECT_EQ(m.speed, 125.0f);
        EXPECT_EQ(m.time, 2.0f);
        EXPECT_EQ(m.easetype, "elastic");
        EXPECT_EQ(m.looptype, "none");
        // The callback is given by name together with the object to run it on; this is the link by
        // which the end of a walk prepares the next turn.
        EXPECT_EQ(m.oncomplete, "InitializeDice");
        EXPECT_EQ(m.oncompletetarget, &controller);
    }
}

} // namespace
} // namespace ludo::test
