#pragma once
#include "board/colours.h"
#include "platform/engine/hook.h"
#include "platform/runtime/runtime.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace ludo {

class GameScript;

// What differs in the announcer's sentences by where the game runs.
struct AnnouncerWording {
    std::string roll = "Roll with Space."; // how the side to move rolls
};

// Says what happens in short sentences, in the order it happens, for a player who cannot
// see the board: "Red rolled 6. Pieces 1 and 3 can move.", "Red 3 captured Blue 2; Blue 2
// goes back to base.", "Game completed: 1st Red, 2nd Green."
//
// It listens to the engine's operations, like the board's look, and reads the match's typed
// state after each one; the reason a side cannot move is the rules' own whyNoMove. It writes
// nothing and draws nothing from any generator, so a record is the same with or without it.
// W (an input like any key) asks where the side to move's pieces are.
class Announcer {
public:
    enum class Urgency { Polite, Assertive }; // assertive: a dialog or an advert took over
    // Told every sentence as it comes; called on the engine's thread, inside its frame.
    using Sink = std::function<void(const std::string& sentence, Urgency)>;

    // Listens to `engine` for as long as the announcer lives (across scene loads).
    Announcer(runtime::Runtime& engine, Sink sink, AnnouncerWording wording = {});
    Announcer(const Announcer&) = delete;
    Announcer& operator=(const Announcer&) = delete;

    // Where the side to move's four pieces are, as W says it.
    std::string wherePieces() const;

    // A dialog on the board as a page outside the canvas can offer it: its message and its
    // buttons (the text on each, its key, the object to press).
    struct DialogButton {
        std::string label, key, path;
    };
    struct Dialog {
        std::string message;
        std::vector<DialogButton> buttons;
    };
    // Told whenever the dialog showing changes; an empty message: none shows any more.
    std::function<void(const Dialog&)> onDialog;

private:
    void sceneStarted(engine::Scene& scene);
    void afterOperation(std::string_view op);
    void input(const runtime::Runtime::Input& in);
    void say(const std::string& sentence, Urgency urgency = Urgency::Polite);
    void sayMove(int piece);
    void sayRollOutcome();
    void sayTurnChanges();
    void remember();
    std::string turnSentence() const;
    void dialogChanged(const engine::GameObject* dialog);

    runtime::Runtime& engine_;
    Sink sink_;
    AnnouncerWording wording_;
    std::vector<engine::Subscription> subscriptions_;

    // The current board (none on the menu) and what it showed after the last operation.
    GameScript* game_ = nullptr;
    std::array<int, kPieces> steps_{};
    bool rollReady_ = false;
    bool confirm_ = false;
    bool completed_ = false;
    bool advert_ = false;
    size_t finishedSaid_ = 0; // colours of the finishing order said so far
    // The last roll: who made it, its value and the side's step counts then.
    struct Roll {
        Side side;
        int value = 0;
        std::array<int, kPiecesPerColour> steps{};
    };
    std::optional<Roll> roll_;
    std::optional<int> walking_; // the piece whose walk ends at the next InitializeDice
};

} // namespace ludo
