// The announcer: what a player who cannot see the board hears, sentence by sentence.
#include "look/announcer.h"
#include "match_helpers.h"
#include "tracking/block_names.h"

#include <functional>

namespace ludo::test {
namespace {

// A game with an announcer listening from the start; "!" marks an assertive sentence.
struct Heard {
    // The order of these members matters: the announcer uses the engine and adds to the list, so
    // it is built last and destroyed first. Its callback holds the address of this object, which
    // therefore has to stay where it was built.
    Game game;
    std::vector<std::string> said;
    Announcer announcer{*game.engine, [this](const std::string& s, Announcer::Urgency u) {
                            said.push_back((u == Announcer::Urgency::Assertive ? "!" : "") + s);
                        }};
    // Empties the list as it returns it, so each call gives only the sentences said since the one
    // before.
    std::vector<std::string> take() { return std::exchange(said, {}); }

    GameScript& g() { return game.controller(); }
    // Rolls `value` as the dice's button does, then waits for the pieces to glow.
    void roll(int value) {
        // The generator is replaced just before the press, so the roll's draw is this value
        // whatever was drawn earlier.
        g().randomNo = rolling({value});
        // A failed assertion here leaves only this helper; the case goes on and its sentences are
        // still compared.
        ASSERT_TRUE(game.press("Dice"));
        game.seconds(GameScript::kEligibilityWait + 0.05);
    }
    // Presses a piece and lets its walk and the turn's close run out.
    void move(int piece) {
        // The press is refused unless the piece can be moved, so a roll that allows the move has
        // to come first.
        ASSERT_TRUE(game.press(piecePath(piece)));
        game.settle();
    }
};

// The "to go" numbers below are counted from this: a piece on step 19 has 57 - 19 = 38 left.
constexpr int kLength = 57; // every colour's path on this board

// The first red step count from which `dice` steps end on a star.
int stepsBeforeStar(GameScript& g, int dice) {
    // Step s stands on block s - 1, so a piece that goes `dice` steps on from s ends on block s +
    // dice - 1. With a dice of 3 and a star at block 8 the answer would be 6. The search starts at
    // 1 because a piece in the base does not walk by the dice's number.
    const auto& path = g.colour(Colour::Red).movementBlocks;
    for (int s = 1; s + dice <= static_cast<int>(path.size()); ++s)
        if (path[s + dice - 1]->name() == kSafeSquare) return s;
    // The failure is recorded and a valid step is returned, so the caller can still place its
    // piece.
    ADD_FAILURE() << "no star on red's path";
    return 1;
}

// Puts `piece` on the block red's step count `redSteps` stands on.
void placeOnRedBlock(GameScript& g, int piece, int redSteps) {
    // `redSteps` has to be at least 1, since step 0 is the base and has no block.
    const engine::GameObject* block = g.colour(Colour::Red).movementBlocks[redSteps - 1];
    const auto& path = g.colour(pieceColour(piece)).movementBlocks;
    // Paths of different colours share block objects, so the same square is found by address. Its
    // index plus one is the step count in that piece's own colour, which usually differs from
    // red's.
    for (size_t k = 0; k < path.size(); ++k)
        if (path[k] == block) return placePiece(g, piece, static_cast<int>(k) + 1);
    ADD_FAILURE() << "the block is not on that piece's path";
}

// One situation: `play` sets up the pieces and acts, and `expected` lists everything said from
// then on, in order. An entry "*moved" stands for a move sentence whose square number is not fixed
// here.
struct Case {
    const char* what;
    int players;
    std::function<void(Heard&)> play;
    std::vector<std::string> expected; // after the board's opening sentence
};

// Numbered from 1 as the announcer speaks them, while the piece index within a colour starts at 0.
const int R1 = pieceIndex(Colour::Red, 0), R2 = pieceIndex(Colour::Red, 1),
          R3 = pieceIndex(Colour::Red, 2), R4 = pieceIndex(Colour::Red, 3),
          B2 = pieceIndex(Colour::Blue, 1);

TEST(Announcer, SaysEachKindOfSentenceInTheOrderItHappens) {
    const std::vector<Case> cases = {
        {"a six with every piece in the base",
         4,
         [](Heard& h) {
             h.roll(6);
             h.move(R1);
         },
         {"Red rolled 6. Pieces 1, 2, 3 and 4 can move.", "Red 1 came out.", "Red rolls again."}},
        {"no six with every piece in the base: the turn passes",
         4,
         [](Heard& h) { h.roll(4); },
         {"Red rolled 4. No piece can move: needs a 6 to come out.",
          "Blue's turn. Roll with Space."}},
        {"every piece out needs the same exact number",
         2,
         [](Heard& h) {
             // All four stand on step 55 of 57, so a 5 overshoots for each of them. Because they
             // share the same need, the sentence can name the one number that helps.
             for (int p : {R1, R2, R3, R4})
                 placePiece(h.g(), p, kLength - 2);
             h.roll(5);
         },
         {"Red rolled 5. No piece can move: needs a 2 to reach the house.",
          "Green's turn. Roll with Space."}},
        {"pieces with different needs",
         4,
         [](Heard& h) {
             // These two need 2 and 3, and the pair left in the base needs a 6. No single number
             // fits, so the sentence gives no reason.
             placePiece(h.g(), R1, kLength - 2);
             placePiece(h.g(), R2, kLength - 3);
             h.roll(5);
         },
         {"Red rolled 5. No piece can move.", "Blue's turn. Roll with Space."}},
        {"a move along the path",
         4,
         [](Heard& h) {
             // Two pieces are out so that both are offered. The first goes 15 + 4 = 19, which
             // leaves 38.
             placePiece(h.g(), R1, 15);
             placePiece(h.g(), R3, 20);
             h.roll(4);
             h.move(R1);
         },
         {"Red rolled 4. Pieces 1 and 3 can move.", "Red 1 moved to square 19, 38 to go.",
          "Blue's turn. Roll with Space."}},
        {"a move onto a star",
         4,
         [](Heard& h) {
             // Where the stars lie is read from the board, so the square in the move sentence is
             // matched loosely.
             const int s = stepsBeforeStar(h.g(), 3);
             placePiece(h.g(), R2, s);
             h.roll(3);
             h.move(R2);
         },
         {"Red rolled 3. Piece 2 can move.", "*moved", "Red 2 is safe on a star.",
          "Blue's turn. Roll with Space."}},
        {"a capture",
         4,
         [](Heard& h) {
             placePiece(h.g(), R1, 20);
             // Red walks 20 + 3 = 23 and must meet blue on that very block, so blue is placed by
             // red's step count and not by its own. The capture is told after the move and earns
             // another roll.
             placeOnRedBlock(h.g(), B2, 23);
             h.roll(3);
             h.move(R1);
         },
         {"Red rolled 3. Piece 1 can move.", "Red 1 moved to square 23, 34 to go.",
          "Red 1 captured Blue 2; Blue 2 goes back to base.", "Red rolls again."}},
        {"into the house",
         4,
         [](Heard& h) {
             // An exact 2 takes the piece from step 55 to 57, the house, which also earns another
             // roll.
             placePiece(h.g(), R4, kLength - 2);
             h.roll(2);
             h.move(R4);
         },
         {"Red rolled 2. Piece 4 can move.", "Red 4 reached the house, 1 in the house.",
          "Red rolls again."}},
        {"a colour finishes and the turn skips it",
         4,
         [](Heard& h) {
             for (int p : {R2, R3, R4})
                 placePiece(h.g(), p, kLength);
             // Placing pieces on the last step does not count them as home, so the total is set by
             // hand. The last piece's walk then makes it four, which is what finishes the colour.
             h.g().colour(Colour::Red).totalInHouse = 3;
             placePiece(h.g(), R1, kLength - 1);
             h.roll(1);
             h.move(R1);
         },
         {"Red rolled 1. Piece 1 can move.", "Red 1 reached the house, 4 in the house.",
          "Red finished, 1st.", "Blue's turn. Roll with Space."}},
        {"the last colour left ends the match",
         2,
         [](Heard& h) {
             for (int p : {R2, R3, R4})
                 placePiece(h.g(), p, kLength);
             h.g().colour(Colour::Red).totalInHouse = 3;
             placePiece(h.g(), R1, kLength - 1);
             h.roll(1);
             // Pressed directly because `move` waits until nothing is due, and that would run past
             // the dialog before the extra roll could be made.
             ASSERT_TRUE(h.game.press(piecePath(R1)));
             h.game.seconds(0.4); // the one square's walk, well before the dialog shows
             h.roll(3);           // the dice still takes a roll: it moves nobody
             // By now the wait for the dialog has surely run out, as the roll above already used
             // part of it. The roll itself is told without a colour, since no side is to move.
             h.game.seconds(GameScript::kGameCompletedWait);
         },
         {"Red rolled 1. Piece 1 can move.", "Red 1 reached the house, 4 in the house.",
          "Red finished, 1st.", "Rolled 3.",
          "!Game completed: 1st Red, 2nd Green. P to play again, Escape for the menu."}},
        {"the exit dialog, then back to the match and its advert",
         4,
         [](Heard& h) {
             // As the menu's advertising script would have set it up.
             h.game.engine->ads().initialize("5e1d0c7a", {ads::kInterstitialUnit});
             ASSERT_TRUE(h.game.press("Exit Button"));
             ASSERT_TRUE(h.game.press("Exit Dialog/No"));
             // The advert can show only after its loading delay, so time has to pass before it is
             // closed. Once it is gone the turn is told again, for a listener who was interrupted.
             h.game.seconds(h.game.engine->ads().readyDelay + 0.1);
             h.game.engine->closeAd();
             h.game.frames(1);
         },
         {"!Leave this match? Y for yes, N for no.", "Back to the match.",
          "!Advert. Escape to close.", "!Advert closed.", "Red's turn. Roll with Space."}},
        {"W: where the side to move's pieces are",
         4,
         [](Heard& h) {
             // Covers the three places a piece can be: the base at step 0, the path with 57 - 14 =
             // 43 to go, and the house at step 57. The last is told from the step count alone, as
             // the colour's total is still 0 here.
             placePiece(h.g(), R2, 14);
             placePiece(h.g(), R3, kLength);
             h.game.engine->pressKey("w");
             h.game.frames(1);
         },
         {"Red pieces: 1 in base; 2 on square 14, 43 to go; 3 in the house; 4 in base."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game for each case, so no piece, turn or sentence carries over from the one
        // before.
        Heard h;
        h.game.board(c.players);
        // The opening sentence is taken out first, which leaves `play` with an empty list.
        const std::vector<std::string> opening = h.take();
        ASSERT_EQ(opening.size(), 1u);
        EXPECT_EQ(opening[0], c.players == 2
                                  ? "2 players: Red and Green. Red's turn. Roll with Space."
                                  : "4 players: Red, Green, Blue and Yellow. Red's turn. "
                                    "Roll with Space.");
        c.play(h);
        std::vector<std::string> got = h.take();
        // The sizes must agree before the entries are compared by index, and the whole list is
        // printed when they don't.
        ASSERT_EQ(got.size(), c.expected.size()) << testing::PrintToString(got);
        for (size_t k = 0; k < got.size(); ++k)
            if (c.expected[k] == "*moved")
                EXPECT_NE(got[k].find(" moved to square "), std::string::npos) << got[k];
            else
                EXPECT_EQ(got[k], c.expected[k]);
    }
}

TEST(Announcer, TheMenuAndTheBoardOfThreeOpenWithWhatToPress) {
    Heard h;
    ASSERT_TRUE(h.game.engine->loadSceneNow("Main Menu"));
    EXPECT_EQ(h.take(),
              std::vector<std::string>{"Main menu. How many players? Press 2, 3 or 4. Q to quit."});
    // With three players green sits out and yellow has the first turn, unlike the boards of two
    // and four, where red begins.
    h.game.engine->pressKey("3");
    h.game.frames(2);
    EXPECT_EQ(h.take(), std::vector<std::string>{
                            "3 players: Red, Blue and Yellow. Yellow's turn. Roll with Space."});
    h.game.engine->pressKey("w");
    h.game.frames(1);
    EXPECT_EQ(h.take(), std::vector<std::string>{
                            "Yellow pieces: 1 in base; 2 in base; 3 in base; 4 in base."});
}

// The page lists the dialog showing for a screen reader: its message and the words on its
// buttons (beside their key caps), with their keys.
TEST(Announcer, ADialogIsDescribedByItsMessageAndTheWordsOnItsButtons) {
    Heard h;
    std::vector<Announcer::Dialog> shown;
    // Set before the board is loaded, so no dialog is missed.
    h.announcer.onDialog = [&](const Announcer::Dialog& d) { shown.push_back(d); };
    h.game.board(2);
    ASSERT_TRUE(h.game.press("Exit Button"));
    h.game.frames(2);
    ASSERT_FALSE(shown.empty());
    // A dialog may be described more than once as it appears, so the latest description is the one
    // checked.
    const Announcer::Dialog& d = shown.back();
    EXPECT_EQ(d.message, "Leave this match?");
    ASSERT_EQ(d.buttons.size(), 2u);
    EXPECT_EQ(d.buttons[0].label, "Yes");
    EXPECT_EQ(d.buttons[0].key, "y");
    EXPECT_EQ(d.buttons[1].label, "No");
    // One button can answer to several keys, listed with commas: Escape does the same as N.
    EXPECT_EQ(d.buttons[1].key, "n,escape");
}

} // namespace
} // namespace ludo::test
