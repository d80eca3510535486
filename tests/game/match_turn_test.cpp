// Turn preparation: re-arming the roll, and presenting the side to move.
#include "match_helpers.h"

namespace ludo::test {
namespace {

// Everything the turn preparation may touch, turned the wrong way: roll button disabled, a
// dice face shown, a dice value, every border shown and every piece button interactable.
void dirty(GameScript& g, int dice = 4) {
    g.DiceRollButton->interactable = false;
    g.selectDiceNumAnimation = dice;
    g.diceFaces[dice - 1]->setActive(true);
    for (PieceState& p : g.pieces) {
        p.border->setActive(true);
        p.button->interactable = true;
    }
}

struct Presentation {
    engine::Vec3 dice;
    std::array<bool, 4> frames;
    std::array<ColourSnapshot, 4> colours;
    friend bool operator==(const Presentation&, const Presentation&) = default;
};
Presentation presentation(GameScript& g) {
    Presentation p{g.diceRoll->position(), {}, {}};
    for (Colour c : kAllColours) {
        p.frames[index(c)] = g.colour(c).frame->activeSelf();
        p.colours[index(c)] = snapshot(g, c);
    }
    return p;
}

const ColourSnapshot kCleared{{}, {true, true, true, true}, {}};
const ColourSnapshot kDirty{
    {true, true, true, true}, {true, true, true, true}, {true, true, true, true}};

TEST(MatchTurn, PresentsTheSideToMoveAndClearsOnlyTheSeatedColours) {
    struct Case {
        int players;
        const char* turn;
        std::optional<Colour> placed; // nullopt: dice and frames stay as they were
        std::vector<Colour> cleared;  // colours whose buttons and borders are cleared
    };
    using C = Colour;
    const std::vector<C> all = {C::Red, C::Green, C::Blue, C::Yellow};
    const Case cases[] = {
        {4, "RED", C::Red, all},
        {4, "GREEN", C::Green, all},
        {4, "BLUE", C::Blue, all},
        {4, "YELLOW", C::Yellow, all},
        {4, "NONE", std::nullopt, all},
        {3, "RED", C::Red, {C::Red, C::Blue, C::Yellow}},
        {3, "BLUE", C::Blue, {C::Red, C::Blue, C::Yellow}},
        {3, "YELLOW", C::Yellow, {C::Red, C::Blue, C::Yellow}},
        {3, "GREEN", std::nullopt, {C::Red, C::Blue, C::Yellow}},
        {3, "NONE", std::nullopt, {C::Red, C::Blue, C::Yellow}},
        {2, "RED", C::Red, {C::Red, C::Green}},
        {2, "GREEN", C::Green, {C::Red, C::Green}},
        {2, "NONE", std::nullopt, {C::Red, C::Green}},
        {0, "RED", std::nullopt, {}},
        {5, "BLUE", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, turn " + c.turn);
        Game game;
        GameScript& g = game.board(c.players == 5 ? 4 : c.players);
        g.seating = &seatingFor(c.players);
        // A placement must show its own frame and hide the others, whatever was shown.
        g.diceRoll->setPosition({7, 7, 0});
        for (C f : all)
            g.colour(f).frame->setActive(f != C::Red);
        dirty(g);
        g.setSide(sideOf(c.turn));
        const Presentation before = presentation(g);

        g.InitializeDice();
        EXPECT_TRUE(g.DiceRollButton->interactable);
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
        for (engine::GameObject* face : g.diceFaces)
            EXPECT_FALSE(face->activeSelf());
        EXPECT_EQ(g.playerTurn, c.turn);
        if (c.placed) {
            EXPECT_EQ(g.diceRoll->position(), g.colour(*c.placed).diceRollPos->position());
            for (C f : all)
                EXPECT_EQ(g.colour(f).frame->activeSelf(), f == *c.placed) << colourWord(f);
        } else {
            EXPECT_EQ(g.diceRoll->position(), before.dice);
            for (C f : all)
                EXPECT_EQ(g.colour(f).frame->activeSelf(), before.frames[index(f)])
                    << colourWord(f);
        }
        for (C col : all) {
            const bool cleared =
                std::find(c.cleared.begin(), c.cleared.end(), col) != c.cleared.end();
            EXPECT_EQ(snapshot(g, col), cleared ? kCleared : kDirty) << colourWord(col);
        }
    }
}

TEST(MatchTurn, TwoCallsInARowLeaveTheSamePresentation) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(players) + " players");
        Game game;
        GameScript& g = game.board(players);
        dirty(g);
        g.setSide(players == 2 ? Colour::Green : Colour::Blue);
        g.InitializeDice();
        const Presentation once = presentation(g);
        g.InitializeDice();
        EXPECT_EQ(presentation(g), once);
        EXPECT_TRUE(g.DiceRollButton->interactable);
        EXPECT_EQ(g.selectDiceNumAnimation, 0);
    }
}

// The roll button is only re-armed by the turn preparation: a whole move keeps it disabled
// until the walk has ended.
TEST(MatchTurn, TheRollButtonStaysDisabledWhileThePieceWalks) {
    Game game;
    GameScript& g = game.board(4);
    roll(game, 6);
    ASSERT_TRUE(game.press(piecePath(0)));
    EXPECT_FALSE(g.DiceRollButton->interactable);
    EXPECT_FALSE(game.press("Dice"));
    game.frames(3);
    ASSERT_TRUE(game.engine->animating());
    EXPECT_FALSE(g.DiceRollButton->interactable);
    game.settle();
    EXPECT_TRUE(g.DiceRollButton->interactable);
    EXPECT_TRUE(game.press("Dice"));
}

} // namespace
} // namespace ludo::test
