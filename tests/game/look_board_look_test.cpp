// The board's look: drawn over the match, never part of it.
#include "look/board_look.h"
#include "match_helpers.h"
#include "platform/engine/sprite.h"
#include "platform/ui/text_label.h"

namespace ludo::test {
namespace {

std::string textOf(Game& game, const std::string& path) {
    return game.object(path).get<ui::TextLabel>()->text;
}

// A window's frame: time passes, then the look prepares the drawing.
void drawnFrames(Game& game, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
        game.engine->frame(kFrame);
        game.engine->prepareDraw();
    }
}

TEST(BoardLook, ARollTumblesOnTheFaceThenAStuckSideIsToldAndItsRollStaysBesideIt) {
    Game game;
    GameScript& g = game.board(4);
    g.randomNo = rolling({3, 5});
    engine::Random untouched = g.randomNo;
    ASSERT_EQ(untouched.range(1, 7), 3);
    engine::GameObject& tumble = game.object("Dice/Tumble");
    engine::GameObject& invite = game.object("Dice/Invite");
    game.engine->prepareDraw();
    EXPECT_TRUE(invite.showing()) << "the dice waits for red's tap";
    EXPECT_FALSE(game.engine->effectsRunning()) << "a waiting board is still";

    ASSERT_TRUE(game.press("Dice"));
    drawnFrames(game, 0.2);
    // The faces are as the roll set them; only the drawing hides them under the tumble.
    EXPECT_TRUE(g.diceFaces[2]->showing());
    EXPECT_EQ(g.diceFaces[2]->get<engine::Sprite>()->hint.fade, 0);
    EXPECT_TRUE(tumble.showing());
    EXPECT_FALSE(invite.showing());
    EXPECT_TRUE(game.engine->effectsRunning());
    drawnFrames(game, BoardLook::kTumbleSeconds - 0.2 + kFrame);
    EXPECT_FALSE(tumble.showing());
    EXPECT_EQ(g.diceFaces[2]->get<engine::Sprite>()->hint.fade, 1) << "it landed on the 3";
    EXPECT_FALSE(game.engine->effectsRunning());

    // No red piece can leave on a 3: the turn passes to blue, and the board says why.
    drawnFrames(game, 0.3);
    ASSERT_EQ(g.playerTurn, "BLUE");
    engine::GameObject& note = game.object("Turn Note");
    EXPECT_TRUE(note.showing());
    EXPECT_EQ(textOf(game, "Turn Note"), "RED needs a 6 to come out");
    for (const std::string& line : game.log->lines)
        EXPECT_EQ(line.find("needs a 6"), std::string::npos) << line;
    engine::GameObject& last = game.object("Last Roll");
    ASSERT_TRUE(last.showing());
    const engine::Sprite& die = *last.get<engine::Sprite>();
    EXPECT_EQ(die.pips, 3);
    const engine::Vec3 red = g.colour(Colour::Red).diceRollPos->position();
    const engine::Vec2 drawnAt{last.position().x + die.hint.offset.x,
                               last.position().y + die.hint.offset.y};
    EXPECT_LT(std::hypot(drawnAt.x - red.x, drawnAt.y - red.y), 80) << "beside red's spot";
    EXPECT_EQ(g.selectDiceNumAnimation, 0);
    EXPECT_TRUE(invite.showing()) << "now blue's dice waits";

    // The next roll clears both, and the tumble drew nothing from the match's generator.
    ASSERT_TRUE(game.press("Dice"));
    EXPECT_EQ(g.selectDiceNumAnimation, untouched.range(1, 7));
    drawnFrames(game, kFrame);
    EXPECT_FALSE(note.showing());
    EXPECT_FALSE(last.showing());
}

TEST(BoardLook, AStuckSideIsToldWhyOnScreenOnly) {
    // Red's step counts, counted back from its path length L (0: in the base, L: home).
    constexpr int kBase = -1000;
    const struct Case {
        const char* note;
        std::array<int, 4> fromHouse; // L minus the steps; kBase for a piece in the base
        int roll;
    } cases[] = {
        {"RED needs a 6 to come out", {kBase, kBase, 0, kBase}, 4},
        {"RED needs exactly 2 to reach the house", {2, 0, 0, 2}, 5},
        {"RED needs exactly 1 to reach the house", {0, 1, 0, 0}, 6},
        {"RED: no piece can move 5", {2, 3, kBase, kBase}, 5},
        {"RED: no piece can move 3", {kBase, 2, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Game game;
        GameScript& g = game.board(4);
        const int length = g.pathLength(Colour::Red);
        for (int n = 0; n < 4; ++n)
            placePiece(g, pieceIndex(Colour::Red, n),
                       c.fromHouse[n] == kBase ? 0 : length - c.fromHouse[n]);
        g.randomNo = rolling({c.roll});
        ASSERT_TRUE(game.press("Dice"));
        drawnFrames(game, GameScript::kEligibilityWait + kFrame);
        ASSERT_EQ(g.playerTurn, "BLUE") << "red had no move";
        EXPECT_TRUE(game.object("Turn Note").showing());
        EXPECT_EQ(textOf(game, "Turn Note"), c.note);
        for (const std::string& line : game.log->lines)
            EXPECT_EQ(line.find(c.note), std::string::npos) << line;
    }
}

TEST(BoardLook, TheDialogCountsTheFacesOfTheMatchsOwnRolls) {
    Game game;
    GameScript& g = game.board(4);
    g.randomNo = rolling({3, 5, 5, 1});
    engine::Random untouched = g.randomNo;
    // Nobody has a piece out: each roll hands the turn on.
    for (int roll = 0; roll < 3; ++roll) {
        ASSERT_TRUE(game.press("Dice"));
        drawnFrames(game, GameScript::kEligibilityWait + kFrame);
    }
    const BoardLook& look = *game.engine->scene()->first<BoardLook>();
    EXPECT_EQ(look.faces(), (std::array<int, 6>{0, 0, 1, 0, 2, 0}));
    // The face that came up most has the scene's full bar.
    const float full =
        game.object("Game Completed Dialog/Face Bar 5").get<engine::Sprite>()->size.y;
    ASSERT_GT(full, 20);
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE(face);
        const std::string k = std::to_string(face);
        EXPECT_EQ(textOf(game, "Game Completed Dialog/Face Count " + k),
                  std::to_string(look.faces()[face - 1]));
        const engine::Sprite& bar =
            *game.object("Game Completed Dialog/Face Bar " + k).get<engine::Sprite>();
        // Scaled to the face that came up most, from a common bottom.
        EXPECT_FLOAT_EQ(bar.size.y, face == 5 ? full : face == 3 ? full / 2 : 0);
        EXPECT_EQ(bar.hint.fade, look.faces()[face - 1] > 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(bar.hint.offset.y, 0.5f * (bar.size.y - full));
    }
    // Counting took nothing from the generator: the next roll is the fourth value.
    for (int k = 0; k < 3; ++k)
        untouched.range(1, 7);
    EXPECT_EQ(g.randomNo.range(1, 7), untouched.range(1, 7));
}

TEST(BoardLook, RanksFollowTheOrderTheWinScreensFirstShowed) {
    Game game;
    GameScript& g = game.board(4);
    auto finish = [&](Colour c) {
        g.colour(c).totalInHouse = 4;
        g.setSide(c);
        ASSERT_TRUE(game.engine->invoke(g.owner(), "InitializeDice"));
    };
    // Blue first, then red: the rule for both shows red's screen before blue's.
    finish(Colour::Blue);
    finish(Colour::Red);
    for (int n = 0; n < 2; ++n)
        placePiece(g, pieceIndex(Colour::Green, n), g.pathLength(Colour::Green));
    finish(Colour::Yellow);
    game.seconds(GameScript::kGameCompletedWait + 0.1);
    ASSERT_TRUE(g.gameCompletedScreen->showing());

    EXPECT_EQ(g.finishOrder, (std::vector<Colour>{Colour::Blue, Colour::Red, Colour::Yellow}));
    EXPECT_EQ(textOf(game, "Blue Win/Place"), "1st");
    EXPECT_EQ(textOf(game, "Red Win/Place"), "2nd");
    EXPECT_EQ(textOf(game, "Yellow Win/Place"), "3rd");
    EXPECT_EQ(textOf(game, "Game Completed Dialog/Standings 1") + " / " +
                  textOf(game, "Game Completed Dialog/Standings 2"),
              "1st BLUE     2nd RED / 3rd YELLOW     4th GREEN");
    EXPECT_EQ(textOf(game, "Green House Count"), "2 in house");
    // The scene's own rank labels keep their text.
    EXPECT_EQ(g.colour(Colour::Red).rankText->text, "RED");
}

TEST(BoardLook, LabelsOfColoursNobodyPlaysAreDimmed) {
    for (int players : {2, 3, 4}) {
        SCOPED_TRACE(players);
        Game game;
        GameScript& g = game.board(players);
        for (Colour c : kAllColours)
            EXPECT_EQ(g.colour(c).rankText->hint.fade < 1, !isSeated(seatingFor(players), c))
                << colourWord(c);
    }
}

TEST(BoardLook, AWalkingPieceHopsOverEachSquareAndLandsFlat) {
    Game game;
    GameScript& g = game.board(4);
    placePiece(g, 0, 1);
    g.selectDiceNumAnimation = 3;
    g.pieces[0].button->interactable = true;
    ASSERT_TRUE(game.press(piecePath(0)));
    const engine::Sprite& token = *g.pieces[0].object->get<engine::Sprite>();
    float highest = 0;
    int landings = 0; // frames drawn flat in the middle of the walk, on a square
    for (int f = 0; f < 90 && game.engine->animating(); ++f) {
        drawnFrames(game, kFrame);
        highest = std::max(highest, token.hint.offset.y);
        landings += token.hint.offset.y < 1 && game.engine->animating();
    }
    ASSERT_FALSE(game.engine->animating());
    EXPECT_GT(highest, 4) << "it rose between squares";
    EXPECT_GT(landings, 0) << "and came down on them";
    EXPECT_EQ(token.hint, engine::DrawHint{});
}

TEST(BoardLook, PiecesSharingASquareAreFannedOutWithTheirTouchAreas) {
    Game game;
    GameScript& g = game.board(4);
    const int red[] = {pieceIndex(Colour::Red, 0), pieceIndex(Colour::Red, 1),
                       pieceIndex(Colour::Red, 2)};
    auto token = [&](int piece) { return g.pieces[piece].object->get<engine::Sprite>()->hint; };
    auto distinct = [&](std::vector<int> pieces) {
        for (size_t a = 0; a < pieces.size(); ++a)
            for (size_t b = a + 1; b < pieces.size(); ++b)
                if (token(pieces[a]).offset == token(pieces[b]).offset) return false;
        return true;
    };
    struct Step {
        const char* what;
        std::vector<int> onSquare; // the red pieces on square 5, the others on their own
    } steps[] = {
        {"three share it", {red[0], red[1], red[2]}},
        {"one walks on: a pair is left", {red[0], red[1]}},
        {"the last two part", {red[0]}},
        {"and meet again", {red[0], red[2]}},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        for (int n = 0; n < 3; ++n) {
            const bool on =
                std::find(st.onSquare.begin(), st.onSquare.end(), red[n]) != st.onSquare.end();
            placePiece(g, red[n], on ? 5 : 8 + 3 * n);
        }
        // The first frame after a jump draws the pieces as walking; the next at rest.
        game.engine->prepareDraw();
        game.engine->prepareDraw();
        for (int n = 0; n < 3; ++n) {
            const bool shared =
                st.onSquare.size() > 1 &&
                std::find(st.onSquare.begin(), st.onSquare.end(), red[n]) != st.onSquare.end();
            const engine::DrawHint drawn = token(red[n]);
            EXPECT_EQ(drawn.offset != engine::Vec2{}, shared) << piecePath(red[n]);
            if (!shared) {
                EXPECT_EQ(drawn, engine::DrawHint{}) << piecePath(red[n]);
            }
            // The touch area goes with the drawing.
            EXPECT_EQ(g.pieces[red[n]].button->hint.offset, drawn.offset) << piecePath(red[n]);
        }
        EXPECT_TRUE(distinct(st.onSquare));
    }
}

TEST(BoardLook, ACapturedPieceIsDrawnTravellingHomeWhileItStandsThere) {
    Game game;
    GameScript& g = game.board(4);
    const int blue = pieceIndex(Colour::Blue, 0);
    placePiece(g, blue, 12);
    game.engine->prepareDraw();
    const engine::Vec3 square = g.pieces[blue].object->position();
    placePiece(g, blue, 0); // as a capture leaves it: home at once
    game.engine->prepareDraw();
    const engine::Sprite& token = *g.pieces[blue].object->get<engine::Sprite>();
    drawnFrames(game, BoardLook::kHomewardSeconds / 2);
    const engine::Vec3 home = g.pieces[blue].object->position();
    EXPECT_EQ(home, g.pieces[blue].startPos);
    const float away = std::hypot(token.hint.offset.x, token.hint.offset.y);
    EXPECT_GT(away, 10) << "drawn on its way";
    EXPECT_LT(away, (square - home).length());
    EXPECT_TRUE(game.engine->effectsRunning());
    drawnFrames(game, BoardLook::kHomewardSeconds / 2 + kFrame);
    EXPECT_EQ(token.hint, engine::DrawHint{});
    EXPECT_FALSE(game.engine->effectsRunning());
}

} // namespace
} // namespace ludo::test
