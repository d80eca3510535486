// "How to play" and the sound switch: reached by tap and by key on the menu and the board,
// modal like the dialogs, and touching nothing of the match, the adverts or the record.
#include "app/match_record.h"
#include "menus_helpers.h"

#include <functional>

namespace ludo::test {
namespace {

struct Way {
    const char* what;
    std::function<void(Game&)> send;
};

// A tap where the object is, as a finger gives it.
Way tapOn(const char* path) {
    return {path, [path](Game& g) {
                const engine::Vec3 at = g.object(path).position();
                g.engine->pressAt({at.x, at.y}, 22);
            }};
}
Way key(const char* k) {
    return {k, [k](Game& g) { g.engine->pressKey(k); }};
}

// The menu or a board with its menu advert closed, and nothing reported from here on.
struct Scene {
    bool board;
    Game game;
    std::vector<std::string> ops;
    engine::Subscription listener;
    explicit Scene(bool onBoard) : board(onBoard) {
        openMenu(game);
        if (board) choose(game, 4);
        game.seconds(game.engine->ads().readyDelay + 0.1);
        game.engine->ads().closeInterstitial();
        listener = game.engine->afterOperation.subscribe(
            [this](std::string_view op) { ops.emplace_back(op); });
    }
    bool cardShowing() { return game.object("Help/Card").showing(); }
};

TEST(MenusHelp, TheCardOpensAndClosesByTapAndKeyAndHoldsTheInputMeanwhile) {
    for (bool board : {false, true}) {
        const std::vector<Way> ins = {tapOn(board ? "Help Button" : "How To Play"), key("h")};
        // A tap anywhere closes it, on a button beneath too, without pressing that button.
        std::vector<Way> outs = {key("escape"), key("h"), tapOn("Help/Card/Title"),
                                 tapOn("Sound Button")};
        for (const char* beneath : board ? std::vector<const char*>{"Dice", "Exit Button"}
                                         : std::vector<const char*>{"2 Players", "Quit"})
            outs.push_back(tapOn(beneath));
        for (const Way& in : ins) {
            for (const Way& out : outs) {
                SCOPED_TRACE(std::string(board ? "board" : "menu") + ", in by " + in.what +
                             ", out by " + out.what);
                Scene s(board);
                const nlohmann::json state = recordState(*s.game.engine);
                const int loads = s.game.engine->ads().loadRequests();
                s.game.clearPlays();
                in.send(s.game);
                s.game.frames(1);
                ASSERT_TRUE(s.cardShowing());

                // Modal: the keys of what lies beneath reach nothing.
                for (const char* k : {"space", "return", "1", "2", "3", "m"}) {
                    SCOPED_TRACE(k);
                    s.game.engine->pressKey(k);
                    s.game.frames(1);
                    EXPECT_TRUE(s.cardShowing());
                }
                out.send(s.game);
                s.game.frames(1);
                EXPECT_FALSE(s.cardShowing());
                EXPECT_EQ(s.game.engine->scene()->name(), board ? "Ludo" : "Main Menu");
                EXPECT_TRUE(s.ops.empty()) << "reported " << s.ops.front();
                EXPECT_EQ(recordState(*s.game.engine), state) << "the match is untouched";
                EXPECT_EQ(s.game.engine->ads().loadRequests(), loads) << "no advert asked for";
                EXPECT_TRUE(s.game.mixer.plays.empty());
                EXPECT_FALSE(s.game.engine->mixer().muted());
                EXPECT_FALSE(s.game.engine->quitRequested());

                // Closed, the scene has its input back.
                s.game.engine->pressKey(board ? "space" : "2");
                s.game.frames(1);
                ASSERT_FALSE(s.ops.empty());
                EXPECT_EQ(s.ops.front(), board ? "DiceRoll" : "two_player");
            }
        }
    }
}

TEST(MenusHelp, TheSoundButtonMutesEverySoundForTheRunAndEveryPlayRequestStays) {
    for (const Way& way : {tapOn("Sound Button"), key("m")}) {
        SCOPED_TRACE(way.what);
        Scene s(false);
        audio::Mixer& mixer = s.game.engine->mixer();
        auto icons = [&] {
            return std::make_pair(s.game.object("Sound Button/On").showing(),
                                  s.game.object("Sound Button/Off").showing());
        };
        EXPECT_EQ(icons(), std::make_pair(true, false));
        way.send(s.game);
        s.game.frames(1);
        EXPECT_TRUE(mixer.muted());
        EXPECT_EQ(icons(), std::make_pair(false, true));

        // Muted through a match: the same requests reach the mixer, which plays none aloud.
        s.game.clearPlays();
        choose(s.game, 2);
        EXPECT_EQ(icons(), std::make_pair(false, true)) << "the board shows it muted too";
        tap(s.game, "Exit Button");
        EXPECT_EQ(s.game.plays("button"), 2) << "the menu's choice and EXIT, as unmuted";
        EXPECT_TRUE(mixer.muted());

        s.game.seconds(1);                        // the dialog takes no key in its first second
        s.game.engine->ads().closeInterstitial(); // the choice's advert, up meanwhile
        way.send(s.game);                         // on the board, over the exit dialog, like EXIT
        s.game.frames(1);
        EXPECT_FALSE(mixer.muted());
        EXPECT_EQ(icons(), std::make_pair(true, false));
        EXPECT_TRUE(s.game.controller().confirmScreen->showing());
        for (const std::string& op : s.ops)
            EXPECT_NE(op, "toggleMute") << "the switch is no operation of the match";
    }
}

} // namespace
} // namespace ludo::test
