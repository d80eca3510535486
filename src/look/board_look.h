#pragma once
#include "board/colours.h"
#include "platform/engine/draw_hint.h"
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
// last roll beside the side that made it, why a side could not move, a still highlight on the dice
// that waits for a tap, pieces that share a square fanned out (their touch areas with
// them), a hop per square on a walk, a captured piece travelling home, the finishing order
// on the win screens and in the game-completed dialog with how often each face came up, a burst of
// sparks over a win screen as it shows, the pieces each colour has in the house, and the labels of
// colours nobody plays dimmed.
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
    engine::GameObject* turnNote = nullptr;       // "BLUE needs a 6 to come out"
    std::vector<engine::GameObject*> placeLabels; // on the win screens: red, green, blue, yellow
    std::vector<engine::GameObject*> houseCounts; // by the colour names, same order
    std::vector<engine::GameObject*> standings;   // lines of the finishing order in the dialog
    std::vector<engine::GameObject*> bursts;      // sparks over each win screen, colour order
    std::vector<engine::GameObject*> faceBars;    // in the dialog: a bar for each face, 1 to 6
    std::vector<engine::GameObject*> faceCounts;  // and its count under it

    static constexpr double kTumbleSeconds = 0.6; // lands well inside the 0.8 s wait
    static constexpr double kBurstSeconds = 1.5;  // a finish's sparks, over before the dialog
    static constexpr double kHomewardSeconds = 0.45;
    // Draw-order lifts: pieces rest at 10, the board's dice and labels reach 32 and the win
    // screens start at 50. A captured piece flies home over the board; the piece that walks
    // or has just landed is drawn over that flight, so it never vanishes under its victim.
    static constexpr int kHomewardRaise = 37;
    static constexpr int kMovingRaise = 39;
    // A star square's star (drawn at 3) over the pieces fanned on it.
    static constexpr int kFannedStarRaise = 8;
    static constexpr float kFannedStarScale = 0.5f;

    // How often each face, 1 to 6, came up in this match.
    const std::array<int, 6>& faces() const;

private:
    void refresh(double now);
    void noteRoll(double now);
    void noteStandings(double now);
    void drawBursts(double now);
    void noteFaces();
    void layPieces(double now);
    void fanOut(const std::array<engine::Vec3, kPieces>& pos,
                const std::array<bool, kPieces>& walking,
                std::array<engine::DrawHint, kPieces>& drawn, std::array<float, kPieces>& touch);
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
    std::vector<engine::Sprite*> diceSprites_;             // the faces', then the dice's own
    std::vector<engine::Sprite*> stars_;                   // of the star squares on the paths
    std::array<double, kColours> burstAt_{-1, -1, -1, -1}; // when each colour's screen showed
    std::array<std::vector<engine::Sprite*>, kColours> sparks_{};
    float barHigh_ = 0; // the tallest face bar, as the scene draws it
    // What the labels were last set to, so they are written only when it changes.
    std::array<int, kColours> houseShown_{-1, -1, -1, -1};
    size_t standingsFor_ =
        ~size_t{0}; // the length of the finishing order the standings were written for
};

} // namespace ludo
