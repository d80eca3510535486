// Captures: the last mover sends opposing pieces on its block back to their start positions.
#include "match_helpers.h"

namespace ludo::test {
namespace {

using C = Colour;

// A piece somewhere on the board that the trackers say rests on `block`.
void standOn(GameScript& g, int piece, const std::string& block, int steps = 20) {
    // Any step count but 0 will do, because atStart() asks for 0: a piece left alone cannot pass
    // for one sent home.
    g.pieces[piece].steps = steps;
    g.pieces[piece].object->setPosition({0, 500, 0}); // off every block
    // The block name goes straight into the tracker's record after the piece has been moved away.
    // Pieces on different blocks all share one position here, so only the recorded name can decide
    // a capture.
    PieceTracker::colName[piece] = block;
}

// A capture has to undo three records together: the step count, the exact position and the
// tracker's block name. One left behind makes this false, for example a piece back on its spot
// whose name still reads "Track 23".
bool atStart(GameScript& g, int piece) {
    const PieceState& p = g.pieces[piece];
    return p.steps == 0 && p.object->position() == p.startPos &&
           PieceTracker::colName[piece] == "none";
}

TEST(MatchCapture, OpposingPiecesOnTheMoversBlockGoHomeAndTheMoverRollsAgain) {
    struct Standing {
        int piece;
        const char* block;
    };
    struct Case {
        const char* what;
        int players;
        int mover;
        const char* block;
        std::vector<Standing> others;
        std::vector<int> captured;
    };
    // Piece indices run colour by colour, four to a colour: red, green, blue, yellow. G2 is 1 * 4
    // + 1 = 5 and B4 is 2 * 4 + 3 = 11.
    const int R1 = 0, R3 = 2, G1 = 4, G2 = 5, G3 = 6, G4 = 7, B2 = 9, B4 = 11, Y1 = 12, Y3 = 14;
    // Block names are compared whole and with case: only the exact "Star" shields, so "Star 2" and
    // "star" allow a capture. The player count decides who takes part: with 3 green neither
    // captures nor is captured, with 2 only red and green count, with 0 nobody does.
    const Case cases[] = {
        {"two of one colour",
         4,
         R1,
         "Track 23",
         {{G2, "Track 23"}, {G4, "Track 23"}, {G1, "Track 24"}},
         {G2, G4}},
        {"three colours",
         4,
         B2,
         "Track 30",
         {{R3, "Track 30"}, {G1, "Track 30"}, {Y3, "Track 30"}, {Y1, "Track 31"}},
         {R3, G1, Y3}},
        {"own colour stays", 4, R1, "Track 30", {{R3, "Track 30"}}, {}},
        {"nobody on a star", 4, G3, "Star", {{R1, "Star"}, {B4, "Star"}}, {}},
        {"a safe house protects nobody",
         4,
         Y1,
         "Red Safe House 2",
         {{R3, "Red Safe House 2"}},
         {R3}},
        {"a name only containing Star", 4, R1, "Star 2", {{G1, "Star 2"}}, {G1}},
        {"a name differing in case", 4, R1, "star", {{B2, "star"}}, {B2}},
        {"three players: green is not tested",
         3,
         R1,
         "Track 8",
         {{G1, "Track 8"}, {Y1, "Track 8"}, {B2, "Track 8"}},
         {Y1, B2}},
        {"three players: a green mover captures nothing",
         3,
         G2,
         "Track 8",
         {{R1, "Track 8"}, {Y1, "Track 8"}},
         {}},
        {"two players", 2, G4, "Track 44", {{R3, "Track 44"}, {B2, "Track 44"}}, {R3}},
        {"two players: a blue mover captures nothing", 2, B2, "Track 44", {{R3, "Track 44"}}, {}},
        {"no player count", 0, R1, "Track 44", {{G1, "Track 44"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        GameScript& g = game.board(c.players);
        standOn(g, c.mover, c.block);
        for (const Standing& s : c.others)
            standOn(g, s.piece, s.block);
        g.setMover(c.mover);
        // The move command already passed the turn on (a move below six).
        const std::string passedTo = c.players == 2 ? "GREEN" : "BLUE";
        g.setSide(sideOf(passedTo));
        game.clearPlays();

        g.InitializeDice();
        EXPECT_EQ(g.currentPlayer, c.block);
        // One dismissal sounds per captured piece, not per call: "three colours" expects 3.
        EXPECT_EQ(game.plays("dismissal"), static_cast<int>(c.captured.size()));
        for (const Standing& s : c.others) {
            const bool captured =
                std::find(c.captured.begin(), c.captured.end(), s.piece) != c.captured.end();
            EXPECT_EQ(atStart(g, s.piece), captured) << pieceName(s.piece);
            // atStart() is also false after a partial reset, so a piece left alone has its block
            // name checked as well.
            if (!captured) {
                EXPECT_EQ(PieceTracker::colName[s.piece], s.block);
            }
        }
        EXPECT_EQ(g.pieces[c.mover].steps, 20);
        const std::string moverWord(colourWord(pieceColour(c.mover)));
        EXPECT_EQ(g.playerTurn, c.captured.empty() ? passedTo : moverWord);
        if (!c.captured.empty() && c.players != 0) {
            EXPECT_EQ(g.diceRoll->position(),
                      g.colour(pieceColour(c.mover)).diceRollPos->position());
        }
    }
}

TEST(MatchCapture, RedAndGreenMoversAreLoggedOnEveryCallBlueAndYellowNever) {
    for (int p = 0; p < kPieces; ++p) {
        SCOPED_TRACE(pieceName(p));
        Game game;
        GameScript& g = game.board(4);
        standOn(g, p, "Track 3");
        g.setMover(p);
        game.log->lines.clear();
        g.InitializeDice();
        // Mover and block are the same as in the call before, so a count of 2 shows that a
        // repeated judgement is logged again.
        g.InitializeDice();
        const C c = pieceColour(p);
        const bool logged = c == C::Red || c == C::Green;
        EXPECT_EQ(game.log->count("currentPlayerName = " + pieceName(p)), logged ? 2 : 0);
        EXPECT_EQ(g.currentPlayer, "Track 3");
    }
}

// No piece has moved yet, so there is no block to judge: currentPlayer reads "none" and the turn
// stays as the board set it.
TEST(MatchCapture, TheFirstTurnOfAMatchJudgesNobody) {
    Game game;
    GameScript& g = game.board(4);
    const std::string turn(g.playerTurn);
    g.InitializeDice();
    EXPECT_EQ(g.currentPlayer, "none");
    EXPECT_EQ(g.playerTurn, turn);
    EXPECT_EQ(game.plays("dismissal"), 0);
    for (const std::string& line : game.log->lines)
        EXPECT_EQ(line.find("currentPlayerName"), std::string::npos) << line;
}

TEST(MatchCapture, ACaptureOnAnySquareOfTheTrackSoundsOnlyItsDismissal) {
    // Red walks onto each of the track's squares in turn, where an opponent stands. The
    // captured piece goes home at once: no square on its way home may sound.
    constexpr int kTrack = 51, kMover = 0;
    for (int k = 0; k < kTrack; ++k) {
        Game game;
        GameScript& g = game.board(4);
        engine::GameObject* square = g.colour(C::Red).movementBlocks[k];
        SCOPED_TRACE(square->name() + " (red's step " + std::to_string(k + 1) + ")");
        int victim = -1;
        // Looks for an opponent whose own path crosses this square. The same square has a
        // different index in each colour's path, so it is searched for there; the first colour
        // found supplies the victim.
        for (C c : {C::Green, C::Blue, C::Yellow}) {
            const auto& path = g.colour(c).movementBlocks;
            const auto at = std::find(path.begin(), path.begin() + kTrack, square);
            if (at == path.begin() + kTrack || victim >= 0) continue;
            // The third piece of that colour, for green 1 * 4 + 2 = 6. Its step count is the block
            // index plus one, since block 0 is step 1.
            victim = index(c) * kPiecesPerColour + 2;
            placePiece(g, victim, static_cast<int>(at - path.begin()) + 1);
        }
        ASSERT_GE(victim, 0);
        // Red starts at most three steps short of the square, which keeps the roll below six: for
        // k = 10 it goes from step 8 with a 3 to step 11, for k = 1 from step 1 with a 1. Block 0
        // is entered from the start position, which takes a six.
        const int from = k == 0 ? 0 : std::max(1, k - 2);
        placePiece(g, kMover, from);
        game.clearPlays();

        roll(game, k == 0 ? 6 : k + 1 - from);
        ASSERT_TRUE(game.press(piecePath(kMover)));
        game.settle();
        ASSERT_EQ(PieceTracker::colName[kMover], square->name());

        const bool safe = square->name() == "Star";
        EXPECT_EQ(atStart(g, victim), !safe);
        EXPECT_EQ(game.plays("dice"), 1);
        EXPECT_EQ(game.plays("player"), 1);
        EXPECT_EQ(game.plays("dismissal"), safe ? 0 : 1);
        // Dice and player make 2, a dismissal makes 3. The total also catches a sound under a name
        // not counted above.
        EXPECT_EQ(game.mixer.plays.size(), safe ? 2u : 3u) << "no other sound";
    }
}

// Red stands three blocks behind green on the shared track: step 20 plus 3 is step 23, which is
// red's block 22, where green stands.
class MatchCapturePlay : public testing::Test {
protected:
    void SetUp() override {
        g = &game.board(4);
        placePiece(*g, kRed, 20);   // red II on red's block 19, "Track 20"
        placePiece(*g, kGreen, 49); // green I on green's block 48 = red's block 22, "Track 23"
        game.clearPlays();
    }
    static constexpr int kRed = 1, kGreen = 4;
    Game game;
    GameScript* g = nullptr;
};

TEST_F(MatchCapturePlay, AWalkOntoAnOpponentSendsItHomeAndRedRollsAgainAfterAThree) {
    roll(game, 3);
    ASSERT_TRUE(game.press(piecePath(kRed)));
    EXPECT_EQ(g->playerTurn, "BLUE"); // passed on by the move below six
    // The walk and the judgement after it need time to run, so the checks for the capture and the
    // regained turn have to come after this.
    game.settle();
    EXPECT_TRUE(atStart(*g, kGreen));
    EXPECT_EQ(game.plays("dismissal"), 1);
    EXPECT_EQ(g->currentPlayer, "Track 23");
    EXPECT_EQ(g->playerTurn, "RED");
    EXPECT_EQ(g->diceRoll->position(), g->colour(C::Red).diceRollPos->position());
    EXPECT_TRUE(g->colour(C::Red).frame->activeSelf());
    EXPECT_FALSE(g->colour(C::Blue).frame->activeSelf());
    EXPECT_TRUE(g->DiceRollButton->interactable);
}

TEST_F(MatchCapturePlay, ACallAfterAHandOverJudgesTheLastMoverAgain) {
    roll(game, 1); // red II to "Track 21", short of green
    ASSERT_TRUE(game.press(piecePath(kRed)));
    game.settle();
    ASSERT_EQ(PieceTracker::colName[kRed], "Track 21");
    ASSERT_EQ(g->playerTurn, "BLUE");
    EXPECT_EQ(game.plays("dismissal"), 0);

    // Green comes to stand on red's block; blue cannot move and hands over to green.
    placePiece(*g, kGreen, 47);
    // Green's step 47 is its block 46. Its block 48 is red's block 22, so two back is red's block
    // 20, where red II stands at step 21.
    ASSERT_EQ(PieceTracker::colName[kGreen], "Track 21");
    // Blue has no piece out and no six, so red II remains the last mover. The hand-over judges it
    // again, finds green on its block and gives the turn to red instead of green.
    roll(game, 4);
    EXPECT_TRUE(atStart(*g, kGreen));
    EXPECT_EQ(game.plays("dismissal"), 1);
    EXPECT_EQ(g->playerTurn, "RED");
}

} // namespace
} // namespace ludo::test
