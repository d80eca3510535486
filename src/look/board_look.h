#pragma once
#include "board/colours.h"
#include "platform/engine/math.h"
#include "platform/engine/observer.h"
#include "platform/engine/script.h"

#include <array>
#include <vector>

namespace engine {
class Sprite;
}

namespace ludo {

class GameScript;

// The board's living look, drawn over the match without touching it: a tumbling dice, the
// last roll beside the side that made it, "BLUE cannot move", a still highlight on the dice
// that waits for a tap, pieces that share a square fanned out (their touch areas with
// them), a hop per square on a walk, a captured piece travelling home, the finishing order
// on the win screens and in the game-completed dialog, the pieces each colour has in the
// house, and the labels of colours nobody plays dimmed.
//
// It reads the controller and writes only draw hints and the objects
// bound below, which nothing else uses: a record is the same with or without it.
class BoardLook : public engine::Script, public engine::Observer {
public:
    BoardLook();
    void start() override;
    std::string validate() const override;

    void afterOperation(std::string_view op) override;
    void beforeDraw(double now) override;
    double busyUntil() const override;

    engine::GameObject* game = nullptr; // the object that carries the GameScript
    // Scene data: objects only this look uses.
    engine::GameObject* tumble = nullptr;         // a die drawn over the dice while it rolls
    engine::GameObject* invite = nullptr;         // the still highlight on a dice to tap
    engine::GameObject* lastRoll = nullptr;       // a small die showing the last roll
    engine::GameObject* turnNote = nullptr;       // "BLUE cannot move"
    std::vector<engine::GameObject*> placeLabels; // on the win screens: red, green, blue, yellow
    std::vector<engine::GameObject*> houseCounts; // by the colour names, same order
    std::vector<engine::GameObject*> standings;   // lines of the finishing order in the dialog

    static constexpr double kTumbleSeconds = 0.6; // lands well inside the 0.8 s wait
    static constexpr double kHomewardSeconds = 0.45;

private:
    void refresh(double now);
    void noteRoll(double now);
    void noteStandings();
    void layPieces(double now);
    void drawDice(double now);

    const GameScript* game_ = nullptr;
    size_t ranked_ = 0; // how many of the finishing order wear their place label
    uint64_t rolls_ = 0;
    double rollAt_ = -1;
    int rollValue_ = 0;
    int rollSide_ = -1;    // the colour that made the last roll, -1 for none
    int stuckSide_ = -1;   // the colour that could not move with it
    float cell_ = 34;      // the distance between two squares of a path
    bool seen_ = false;    // lastPos_ holds where the pieces stood
    bool settled_ = false; // and they were all at rest there, none drawn travelling home
    std::array<engine::Vec3, kPieces> lastPos_{};
    struct Homeward {
        engine::Vec3 from;
        double start = -1;
    };
    std::array<Homeward, kPieces> homeward_{};
    // Looked up once: the refresh runs after every operation of the match.
    struct PieceSprites {
        engine::Sprite* token = nullptr;
        engine::Sprite* border = nullptr;
    };
    std::array<PieceSprites, kPieces> sprites_{};
    std::vector<engine::Sprite*> diceSprites_; // the faces', then the dice's own
    // What the labels were last set to, so they are written only when it changes.
    std::array<int, kColours> houseShown_{-1, -1, -1, -1};
    size_t standingsFor_ = ~size_t{0}; // the length of order_ the standings were written for
    int noteFor_ = -1;                 // the side "cannot move" was written for
};

} // namespace ludo
