#pragma once
// Helpers for the menu, dialog, advertising and presentation tests: reaching the menu, a
// finger that closes a showing interstitial before it taps, finishing a match, and a mixer
// that notes what the advertising SDK had been asked when each sound was requested.
#include "harness.h"

#include "platform/engine/sprite.h"
#include "presentation/resize_camera.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ludo::test {

// Who sits down for each player count, in the order the record lists them.
struct Seating {
    int players;
    std::vector<std::string> seated;
};
inline const Seating kSeatings[] = {
    {2, {"RED", "GREEN"}}, {3, {"RED", "BLUE", "YELLOW"}}, {4, {"RED", "GREEN", "BLUE", "YELLOW"}}};

// Ends the test at once when a step did not get where the next steps need to be.
inline void require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// Puts the process back where a fresh start has it, then opens the menu.
inline void openMenu(Game& game) {
    MainMenuScript::howManyPlayers = 0;
    require(game.engine->loadSceneNow("Main Menu"), game.engine->fatalError());
}

// A player closes any interstitial on screen, then taps the button at `path`.
inline void tap(Game& game, const std::string& path) {
    if (game.engine->ads().interstitialShowing()) game.engine->ads().closeInterstitial();
    EXPECT_TRUE(game.press(path)) << "the button at \"" << path << "\" did not take the press";
}

// Taps a menu choice and lets the frame end, so that the board scene is loaded.
inline void choose(Game& game, int players) {
    tap(game, std::to_string(players) + " Players");
    game.frames(1);
    require(game.engine->scene()->name() == "Ludo", "the choice did not load the board");
}

// Leaves the board through the exit confirmation dialog.
inline void exitToMenu(Game& game) {
    tap(game, "Exit Button");
    tap(game, "Exit Dialog/Yes");
    game.frames(1);
    require(game.engine->scene()->name() == "Main Menu", "the exit did not load the menu");
}

// The colours whose pieces are on the board, as the rule book names them.
inline std::vector<std::string> seatedOnBoard(Game& game) {
    std::vector<std::string> out;
    for (Colour c : kAllColours) {
        bool all = true;
        for (int n = 0; n < kPiecesPerColour; ++n)
            all = all && game.controller().piece(c, n).object->activeSelf();
        if (all) out.emplace_back(colourWord(c));
    }
    return out;
}

// Decides the match for this player count (every seated colour but one in the house) and
// waits until the game-completed dialog is up.
inline void finishMatch(Game& game, int players) {
    GameScript& g = game.controller();
    std::vector<Colour> done;
    if (players == 2) done = {Colour::Red};
    if (players == 3) done = {Colour::Red, Colour::Blue};
    if (players == 4) done = {Colour::Red, Colour::Green, Colour::Blue};
    for (Colour c : done)
        g.colour(c).totalInHouse = 4;
    g.InitializeDice();
    game.seconds(GameScript::kGameCompletedWait + 0.1);
    require(g.gameCompletedScreen->showing(), "the game-completed dialog is not up");
}

// How many interstitial-ready handlers belong to this script object.
inline long subscriptionsOf(Game& game, const engine::Script& s) {
    const auto& keys = game.engine->ads().handlerKeys();
    return std::count_if(keys.begin(), keys.end(),
                         [&](const ads::HandlerKey& k) { return k.objectId == s.instanceId(); });
}

// The ids of the sound sources on the object at `path` of the current scene.
inline std::vector<uint64_t> sourcesOn(Game& game, const std::string& path) {
    std::vector<uint64_t> ids;
    for (audio::AudioSource* s : game.object(path).getAll<audio::AudioSource>())
        ids.push_back(s->id());
    return ids;
}

// Forwards every request to the game's NullMixer and notes, for each play, how many
// interstitial loads and handlers the SDK had at that moment: the order of a sound and an
// interstitial request inside one operation.
class OrderMixer : public audio::Mixer {
public:
    struct Play {
        std::string clip;
        int loadsBefore;
        size_t handlersBefore;
    };
    explicit OrderMixer(Game& game) : game_(game) { game.engine->setMixer(this); }
    ~OrderMixer() override { game_.engine->setMixer(&game_.mixer); }
    int load(const std::string& path) override { return game_.mixer.load(path); }
    void play(const audio::AudioClip& clip, uint64_t source, float volume, bool loop) override {
        const ads::AdService& ads = game_.engine->ads();
        plays.push_back({clip.name, ads.loadRequests(), ads.handlerCount()});
        game_.mixer.play(clip, source, volume, loop);
    }
    std::vector<Play> plays;

private:
    Game& game_;
};

} // namespace ludo::test
