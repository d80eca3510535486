#include "match_record.h"

#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "tracking/piece_tracker.h"

namespace ludo {

nlohmann::json recordState(engine::Engine& engine) {
    using nlohmann::json;
    json state = json::object();
    engine::Scene* scene = engine.scene();
    GameScript* g = scene ? scene->first<GameScript>() : nullptr;
    if (g) {
        state["playerTurn"] = g->playerTurn;
        state["dice"] = g->selectDiceNumAnimation;
        state["currentPlayerName"] = g->currentPlayerName;
        state["currentPlayer"] = g->currentPlayer;
        json steps = json::object(), recorded = json::object();
        json borders = json::array(), buttons = json::array();
        for (int p = 0; p < kPieces; ++p) {
            const PieceState& ps = g->pieces[p];
            steps[pieceName(p)] = ps.steps;
            recorded[pieceName(p)] = PieceTracker::colName[p];
            if (ps.border->showing()) borders.push_back(pieceName(p));
            if (ps.button->interactable && ps.button->enabled) buttons.push_back(pieceName(p));
        }
        state["steps"] = steps;
        json inHouse = json::object(), wins = json::array();
        for (Colour c : kAllColours) {
            inHouse[std::string(colourWord(c))] = g->colours[index(c)].totalInHouse;
            if (g->colours[index(c)].screen->showing()) wins.push_back(colourWord(c));
        }
        state["inHouse"] = inHouse;
        state["recorded"] = recorded;
        state["borders"] = borders;
        state["buttons"] = buttons;
        state["rollButton"] = g->DiceRollButton->interactable && g->DiceRollButton->enabled;
        state["winScreens"] = wins;
        state["gameCompleted"] = g->gameCompletedScreen->showing();
    }
    state["players"] = MainMenuScript::howManyPlayers;
    return state;
}

MatchRecorder::MatchRecorder(engine::Engine& engine, const std::string& path, uint64_t seed,
                             std::string_view version)
    : engine_(engine), out_(path, std::ios::trunc) {
    if (!out_) return;
    out_ << nlohmann::json{{"seed", seed}, {"version", version}}.dump() << '\n';
    engine_.afterOperation = [this](std::string_view op) { line(op); };
    engine_.afterSceneStart = [this](engine::Scene& s) {
        if (s.first<GameScript>()) line("start");
    };
}

MatchRecorder::~MatchRecorder() {
    engine_.afterOperation = nullptr;
    engine_.afterSceneStart = nullptr;
}

void MatchRecorder::line(std::string_view op) {
    nlohmann::json j;
    j["t"] = engine_.time();
    j["frame"] = engine_.frameCount();
    j["scene"] = engine_.scene() ? engine_.scene()->name() : "";
    j["op"] = op;
    j["state"] = recordState(engine_);
    out_ << j.dump() << '\n';
}

} // namespace ludo
