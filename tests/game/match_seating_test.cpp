// Seating the colours at board start, and what the set-up clears whatever the scene showed.
#include "match_helpers.h"
#include "platform/ui/text_label.h"

#include <optional>
#include <regex>

namespace ludo::test {
namespace {

constexpr engine::Vec3 kSceneDice{0, 380, 0}; // the variant's dice, on no dice spot

// The real board with everything the set-up must correct turned the wrong way: every border,
// dice face and win screen shown, blue's turn frame hidden, the dice away from every dice
// spot and the recorded start positions pointing nowhere.
std::string misleadingBoard() {
    return boardVariant("misleading", [](std::string text) {
        text = replaceAfter(text, "\"name\": \"Dice\"", "[-171, 335, 0]", "[0, 380, 0]");
        text =
            replaceAfter(text, "\"name\": \"Frame Blue\"", "\"active\": true", "\"active\": false");
        for (const char* win : {"Red Win", "Green Win", "Blue Win", "Yellow Win"})
            text = replaceAfter(text, std::string("\"name\": \"") + win + "\"", "\"active\": false",
                                "\"active\": true");
        for (int k = 1; k <= 6; ++k)
            text = replaceAfter(text, "\"name\": \"Face " + std::to_string(k) + "\"",
                                "\"active\": false", "\"active\": true");
        const std::string before = text;
        text =
            std::regex_replace(text, std::regex(R"(("\w+_Pos": )\[[^\]]*\])"), "$1[1000, 1000, 0]");
        EXPECT_NE(text, before);
        return text;
    });
}

class MatchSeating : public testing::Test {
protected:
    void SetUp() override {
        // Borders are shown on the real board too; the variant makes the rest visible.
        useAssets(game, misleadingBoard());
    }
    Game game;
};

TEST_F(MatchSeating, EachPlayerCountSeatsItsColoursAndPlacesTheFirstTurn) {
    struct Case {
        int players;
        const char* turn;
        std::vector<Colour> framesShown;
        std::optional<Colour> diceOn; // nullopt: left where the scene put it
        std::vector<Colour> piecesShown;
    };
    using C = Colour;
    const Case cases[] = {
        {4, "RED", {C::Red}, C::Red, {C::Red, C::Green, C::Blue, C::Yellow}},
        {3, "YELLOW", {C::Yellow}, C::Yellow, {C::Red, C::Blue, C::Yellow}},
        {2, "RED", {C::Red}, std::nullopt, {C::Red, C::Green}},
        // Started without the menu: nothing seated, the scene's frames left as they were.
        {0,
         "RED",
         {C::Red, C::Green, C::Yellow},
         std::nullopt,
         {C::Red, C::Green, C::Blue, C::Yellow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        GameScript& g = game.board(c.players);
        auto listed = [](const std::vector<C>& list, C x) {
            return std::find(list.begin(), list.end(), x) != list.end();
        };
        EXPECT_EQ(g.playerTurn, c.turn);
        for (C col : kAllColours) {
            SCOPED_TRACE(std::string(colourWord(col)));
            EXPECT_EQ(g.colour(col).frame->activeSelf(), listed(c.framesShown, col));
            for (int n = 0; n < kPiecesPerColour; ++n)
                EXPECT_EQ(g.piece(col, n).object->showing(), listed(c.piecesShown, col)) << n;
        }
        EXPECT_EQ(g.diceRoll->position(),
                  c.diceOn ? g.colour(*c.diceOn).diceRollPos->position() : kSceneDice);
    }
}

TEST_F(MatchSeating, NoBorderWinScreenOrDiceFaceIsShownAfterTheSetUp) {
    for (int players : {4, 3, 2, 0}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        GameScript& g = game.board(players);
        for (const PieceState& p : g.pieces)
            EXPECT_FALSE(p.border->activeSelf());
        for (const ColourState& c : g.colours)
            EXPECT_FALSE(c.screen->activeSelf());
        for (engine::GameObject* face : g.diceFaces)
            EXPECT_FALSE(face->activeSelf());
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
        EXPECT_EQ(g.currentPlayerName, "none");
        EXPECT_EQ(g.currentPlayer, "none");
    }
}

TEST_F(MatchSeating, StartPositionsAreWhereThePiecesStoodNotWhatTheSceneRecorded) {
    GameScript& g = game.board(4);
    const engine::Vec3 expected[] = {
        {-209, 209, 0},  {-133, 209, 0},  {-209, 133, 0},  {-133, 133, 0},  // red
        {133, -133, 0},  {209, -133, 0},  {133, -209, 0},  {209, -209, 0},  // green
        {133, 209, 0},   {209, 209, 0},   {133, 133, 0},   {209, 133, 0},   // blue
        {-209, -133, 0}, {-133, -133, 0}, {-209, -209, 0}, {-133, -209, 0}, // yellow
    };
    for (int p = 0; p < kPieces; ++p) {
        EXPECT_EQ(g.pieces[p].startPos, expected[p]) << pieceName(p);
        EXPECT_EQ(g.pieces[p].startPos, g.pieces[p].object->position()) << pieceName(p);
    }
}

TEST(MatchSeatingRanks, TheRankLabelsKeepTheSceneTextThroughAMatch) {
    Game game;
    GameScript& g = game.board(4);
    std::array<std::string, 4> before;
    for (int c = 0; c < kColours; ++c)
        before[c] = g.colours[c].rankText->text;
    for (int d : {6, 6, 3, 2, 1, 5, 4, 6}) {
        roll(game, d);
        for (int p = 0; p < kPieces && !game.press(piecePath(p)); ++p) {
        }
        game.settle();
    }
    for (int c = 0; c < kColours; ++c)
        EXPECT_EQ(g.colours[c].rankText->text, before[c]);
    EXPECT_EQ(before[0], "RED");
}

} // namespace
} // namespace ludo::test
