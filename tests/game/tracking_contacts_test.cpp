// The piece trackers: the recorded block name and the safe-house sound.
#include "match_helpers.h"

namespace ludo::test {
namespace {

class TrackingContact : public testing::Test {
protected:
    void SetUp() override { g = &game.board(4); }
    PieceTracker& tracker(int piece) { return *g->pieces[piece].object->get<PieceTracker>(); }
    engine::GameObject& makeObject(const std::string& name, const std::string& tag) {
        engine::GameObject& o = game.engine->scene()->create(name);
        o.setTag(tag);
        return o;
    }
    Game game;
    GameScript* g = nullptr;
};

TEST_F(TrackingContact, OnlyBlocksAreRecordedAndOnlySafeHouseNamesSound) {
    struct Case {
        const char* name;
        const char* tag;
        bool recorded;
        bool sounds;
    };
    const Case cases[] = {
        {"Track 7", "blocks", true, false},
        {"Star", "blocks", true, false},
        {"Safe House of nobody", "blocks", true, true}, // at the start
        {"Old Safe House 2", "blocks", true, true},     // in the middle
        {"The Safe House", "blocks", true, true},       // at the end
        {"safe house 3", "blocks", true, false},        // letter case differs
        {"SAFE HOUSE", "blocks", true, false},
        {"SafeHouse", "blocks", true, false},
        {"Red Safe House 1", "Untagged", false, false}, // not a block
        {"Track 9", "Blocks", false, false},
        {"Border", "Untagged", false, false},
    };
    const int piece = pieceIndex(Colour::Green, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " tagged " + c.tag);
        PieceTracker::colName[piece] = "Track 30";
        game.clearPlays();
        tracker(piece).onBeginTouch(makeObject(c.name, c.tag));
        EXPECT_EQ(PieceTracker::colName[piece], c.recorded ? c.name : "Track 30");
        EXPECT_EQ(game.plays("safe_house"), c.sounds ? 1 : 0);
        for (int other = 0; other < kPieces; ++other)
            if (other != piece) {
                EXPECT_EQ(PieceTracker::colName[other], "none") << other;
            }
    }
}

// An entry move from each start position must leave the piece recorded on its entry square,
// whatever blocks it grazes on the way there.
TEST_F(TrackingContact, EntryMoveRecordsTheEntrySquareForEveryPiece) {
    for (int p = 0; p < kPieces; ++p) {
        SCOPED_TRACE(pieceName(p));
        Game fresh;
        GameScript& b = fresh.board(4);
        b.setSide(pieceColour(p));
        b.selectDiceNumAnimation = 6;
        b.movePiece(p);
        fresh.settle();
        EXPECT_EQ(PieceTracker::colName[p], b.colour(pieceColour(p)).movementBlocks[0]->name());
    }
}

// Each colour's piece I walks its whole path, from the start position into the house. After
// every walk the tracker holds the block it stopped on; on the way it entered the blocks it
// stepped on, in order, and the five safe-house blocks of its own home column were
// the only ones to sound.
TEST(TrackingWalk, EveryMoveOfAWholePathRecordsTheBlockItStopsOn) {
    const int dice[] = {6, 6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1, 6, 5, 3};
    for (Colour c : kAllColours) {
        SCOPED_TRACE(std::string(colourWord(c)));
        Game game;
        GameScript& g = game.board(4);
        const int p = pieceIndex(c, 0);
        BlockRecorder& recorder = recordBlocks(game, p);
        int steps = 0;
        for (int d : dice) {
            SCOPED_TRACE("from step count " + std::to_string(steps) + " with " + std::to_string(d));
            recorder.entered.clear();
            g.setSide(c);
            g.selectDiceNumAnimation = d;
            g.movePiece(p);
            game.settle();
            const int next = steps == 0 ? 1 : steps + d;
            ASSERT_EQ(g.pieces[p].steps, next);
            // The straight line out of the base may graze a track square next to the entry
            // square; a walk along the path enters only the blocks it steps on.
            if (steps > 0) {
                EXPECT_EQ(recorder.entered, blockNames(g, c, steps, next));
            }
            ASSERT_FALSE(recorder.entered.empty());
            EXPECT_EQ(recorder.entered.back(), blockNames(g, c, next - 1, next).back());
            EXPECT_EQ(PieceTracker::colName[p], g.colour(c).movementBlocks[next - 1]->name());
            steps = next;
        }
        EXPECT_EQ(steps, g.pathLength(c));
        EXPECT_EQ(game.plays("safe_house"), 5);
    }
}

TEST_F(TrackingContact, OneWalkOverTwoSafeHouseBlocksSoundsTwice) {
    // Red from its last track square: three blocks, the first two of them safe houses.
    const int p = pieceIndex(Colour::Red, 1);
    placePiece(*g, p, 51);
    g->setSide(Colour::Red);
    g->selectDiceNumAnimation = 2;
    g->movePiece(p);
    game.settle();
    EXPECT_EQ(PieceTracker::colName[p], "Red Safe House 2");
    EXPECT_EQ(game.plays("safe_house"), 2);

    // And from the fourth safe house into the house: one sound, none for "Red House".
    placePiece(*g, p, 55);
    game.clearPlays();
    g->setSide(Colour::Red);
    g->selectDiceNumAnimation = 2;
    g->movePiece(p);
    game.settle();
    EXPECT_EQ(PieceTracker::colName[p], "Red House");
    EXPECT_EQ(game.plays("safe_house"), 1);
}

TEST_F(TrackingContact, PiecesOnTwoDifferentStarsReadTheSameNameAndNobodyIsCaptured) {
    // Green I rests on the Star of red's block 8; red I enters on its own Star (block 0).
    const int green = pieceIndex(Colour::Green, 0), red = pieceIndex(Colour::Red, 0);
    placePiece(*g, green, 35); // green's block 34 is red's block 8
    const engine::Vec3 greenAt = g->pieces[green].object->position();
    g->setSide(Colour::Red);
    g->selectDiceNumAnimation = 6;
    g->movePiece(red);
    game.settle();
    EXPECT_EQ(PieceTracker::colName[red], "Star");
    EXPECT_EQ(PieceTracker::colName[green], "Star");
    EXPECT_NE(g->colour(Colour::Red).movementBlocks[0],
              g->colour(Colour::Green).movementBlocks[34]);
    EXPECT_EQ(g->pieces[green].steps, 35);
    EXPECT_EQ(g->pieces[green].object->position(), greenAt);
    EXPECT_EQ(game.plays("dismissal"), 0);
}

TEST_F(TrackingContact, ACapturedPieceReadsNoneAtItsStartPosition) {
    const int red = pieceIndex(Colour::Red, 2), blue = pieceIndex(Colour::Blue, 3);
    placePiece(*g, blue, 10); // blue's block 9 is red's block 22, "Track 23"
    placePiece(*g, red, 20);
    g->setSide(Colour::Red);
    g->selectDiceNumAnimation = 3;
    g->movePiece(red);
    game.settle();
    ASSERT_EQ(PieceTracker::colName[red], "Track 23");
    EXPECT_EQ(PieceTracker::colName[blue], "none");
    EXPECT_TRUE(g->pieces[blue].object->showing());
    EXPECT_EQ(g->pieces[blue].object->position(), g->pieces[blue].startPos);
}

TEST(TrackingScene, LoadingTheBoardAgainResetsEveryPieceInPlay) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        Game game;
        game.board(players);
        PieceTracker::colName.fill("Track 13");
        game.board(players);
        for (int p = 0; p < kPieces; ++p)
            if (isSeated(seatingFor(players), pieceColour(p))) {
                EXPECT_EQ(PieceTracker::colName[p], "none") << pieceName(p);
            }
    }
}

} // namespace
} // namespace ludo::test
