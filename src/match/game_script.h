#pragma once
#include "board/colours.h"
#include "platform/engine/random.h"
#include "platform/engine/script.h"
#include "seating.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class Button;
class TextLabel;
} // namespace ui

namespace ludo {

// One piece's row of the match state.
struct PieceState {
    engine::GameObject* object = nullptr; // redPlayerI ...
    engine::GameObject* border = nullptr; // redPlayerI_Border ...
    ui::Button* button = nullptr;         // RedPlayerI_Button ...
    engine::Vec3 startPos;                // redPlayerI_Pos ...: where it stood at scene start
    int steps = 0;                        // redPlayerI_Steps ...: 0 at start, L in the house
};

// One colour's row.
struct ColourState {
    engine::GameObject* frame = nullptr;             // frameRed ...: the turn frame
    engine::GameObject* screen = nullptr;            // redScreen ...: the win screen
    ui::TextLabel* rankText = nullptr;               // redRankText ...: scene data only
    engine::GameObject* diceRollPos = nullptr;       // redDiceRollPos ...: the dice spot
    std::vector<engine::GameObject*> movementBlocks; // redMovementBlocks ...: the path
    int totalInHouse = 0;                            // totalRedInHouse ...
};

// The board controller: it binds the board's objects, takes its seating row at scene start,
// calls the match rules and shows their results. The scene binds its fields by the names
// the board's data uses (frameRed, redPlayerI_Border, ...); the game reaches the same state
// through the tables below, one row per piece and per colour. The side to move and the
// last moved piece are typed values; `playerTurn` and `currentPlayerName` are their words,
// written whenever they change.
class GameScript : public engine::Script {
public:
    GameScript();
    void start() override;
    std::string validate() const override;

    std::array<PieceState, kPieces> pieces{};
    std::array<ColourState, kColours> colours{};

    // Everything that depends on how many play; taken once at scene start.
    const Seating* seating = &seatingFor(0);
    // The colours in the order their win screens first showed, this match: the ranks on the
    // board and the finishing order that autoplay prints both read it.
    std::vector<Colour> finishOrder;
    // How often each face, 1 to 6, came up in this match: the dialog's bars and --stats.
    std::array<int, 6> faces{};

    Side side() const { return side_; }
    void setSide(Side s);
    std::optional<int> mover() const { return mover_; }
    void setMover(std::optional<int> piece);

    // The side's word, "RED" ... or "NONE", written by setSide only. It and currentPlayerName
    // view the game's constant words: they never dangle, and a turn copies no characters.
    std::string_view playerTurn;
    engine::GameObject* diceRoll = nullptr;
    ui::Button* DiceRollButton = nullptr;
    std::string currentPlayer = "none";
    std::string_view currentPlayerName; // the mover's piece name or "none": by setMover only
    int selectDiceNumAnimation = 0;
    std::array<engine::GameObject*, 6> diceFaces{}; // dice1_Roll_Animation ... dice6_...
    engine::Random randomNo;
    engine::GameObject* confirmScreen = nullptr;
    engine::GameObject* gameCompletedScreen = nullptr;

    // Operations the engine calls by name.
    void DiceRoll();
    void InitializeDice();
    void movePiece(int piece); // redPlayerI_UI ... yellowPlayerIV_UI
    void ExitMethod();
    void yesMethod();
    void noMethod();
    void yesGameCompleted();
    void noGameCompleted();
    void onInterstitialAdReadyEvent();

    PieceState& piece(Colour c, int numeral) { return pieces[pieceIndex(c, numeral)]; }
    ColourState& colour(Colour c) { return colours[index(c)]; }
    int pathLength(Colour c) const {
        return static_cast<int>(colours[index(c)].movementBlocks.size());
    }

    static constexpr float kEligibilityWait = 0.8f;
    static constexpr float kGameCompletedWait = 1.5f;

private:
    void PlayersNotInitialized(); // the body of the routine, after its wait
    void GameCompletedRoutine();  // likewise
    void standingsPhase();
    void capturePhase();
    void presentationPhase();
    void placeFor(Colour c);

    // The two routines, launched without a look-up by name (every roll launches one).
    const engine::RoutineEntry* eligibility_ = nullptr;
    const engine::RoutineEntry* gameCompleted_ = nullptr;
    Side side_ = Colour::Red;
    // Room kept from turn to turn for a line being logged.
    std::string logLine_;
    std::optional<int> mover_; // the last piece moved onto or along its path
    // The points of the walk being requested, their room kept from move to move.
    std::vector<engine::Vec3> walkPoints_;
};

} // namespace ludo
