#pragma once
// A real engine with the real scenes, headless, for behaviour tests.
#include "app/game_scripts.h"
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "presentation/sound_manager.h"
#include "tracking/piece_tracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

namespace ludo::test {

inline constexpr double kFrame = 1.0 / 30.0;

// A temporary path of this test process's own: tests run side by side in several processes.
inline std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "ludo-" + std::to_string(::getpid()) + "-" + name;
}

// A seeded engine with the game's scripts, its menu waiting for a press of a player count.
struct MenuEngine {
    explicit MenuEngine(uint64_t seed) : e(configFor(seed)) {
        registerGameScripts(e);
        MainMenuScript::howManyPlayers = 0;
    }
    static runtime::RuntimeConfig configFor(uint64_t seed) {
        runtime::RuntimeConfig config;
        config.assetDir = LUDO_SOURCE_ASSETS;
        config.seed = seed;
        return config;
    }
    runtime::Runtime e;
};

struct Game {
    explicit Game(uint64_t seed = 1) {
        runtime::RuntimeConfig config;
        config.assetDir = LUDO_SOURCE_ASSETS;
        config.seed = seed;
        config.mixer = &mixer;
        engine = std::make_unique<runtime::Runtime>(config);
        registerGameScripts(*engine);
        log = std::make_unique<engine::LogCapture>(engine->log());
    }
    ~Game() {
        log.reset();
        engine.reset();
    }

    // Starts the board with this player count, as if the menu had chosen it.
    GameScript& board(int players) {
        MainMenuScript::howManyPlayers = players;
        if (!engine->loadSceneNow("Ludo")) ADD_FAILURE() << engine->fatalError();
        return controller();
    }
    GameScript& controller() { return *engine->scene()->first<GameScript>(); }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = engine->scene()->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->frame(kFrame);
    }
    // Advances game time frame by frame.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.999)); }
    // Runs frames until nothing walks and nothing is due (at most `limit` seconds).
    void settle(double limit = 30) {
        for (double t = 0; t < limit && (engine->animating() || engine->routineCount() > 0);
             t += kFrame)
            engine->frame(kFrame);
    }
    // Presses the button on the object at this path, like a finger; true when it took it.
    bool press(const std::string& path) { return engine->pressObjectNow(path); }

    // Plays of a clip since the last call.
    int plays(const std::string& clip) const {
        int n = 0;
        for (auto& p : mixer.plays)
            n += p.clip == clip;
        return n;
    }
    void clearPlays() { mixer.plays.clear(); }

    audio::NullMixer mixer;
    std::unique_ptr<runtime::Runtime> engine;
    std::unique_ptr<engine::LogCapture> log;
};

// The side to move named by a word, as the tables of cases write it: "NONE" is nobody.
inline Side sideOf(std::string_view word) {
    return word == "NONE" ? kNobody : colourFromWord(word);
}

// Puts a piece on its path at step count `steps` as a walk would have left it: the object
// on block steps-1 and the tracker's recorded name that block's.
inline void placePiece(GameScript& g, int piece, int steps) {
    PieceState& p = g.pieces[piece];
    p.steps = steps;
    const auto& path = g.colours[index(pieceColour(piece))].movementBlocks;
    if (steps == 0) {
        p.object->setPosition(p.startPos);
        PieceTracker::colName[piece] = "none";
    } else {
        p.object->setPosition(path[steps - 1]->position());
        PieceTracker::colName[piece] = path[steps - 1]->name();
    }
}

// A generator whose next dice draws (range(1, 7)) are exactly `values`.
inline engine::Random rolling(std::initializer_list<int> values) {
    for (uint64_t seed = 0;; ++seed) {
        engine::Random r(seed), probe(seed);
        bool all = true;
        for (int v : values)
            all = all && probe.range(1, 7) == v;
        if (all) return r;
    }
}

// Rolls `value` through the roll button's operation and waits out the 0.8 s routine.
inline void roll(Game& game, int value) {
    GameScript& g = game.controller();
    g.randomNo = rolling({value});
    g.DiceRoll();
    game.seconds(GameScript::kEligibilityWait + 0.05);
}

} // namespace ludo::test
