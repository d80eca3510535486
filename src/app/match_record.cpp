#include "match_record.h"

#include "game_scripts.h"
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "tracking/piece_tracker.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace ludo {

using nlohmann::json;

json recordState(engine::Engine& engine) {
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

json RecordHeader::toJson() const {
    return {{"seed", seed}, {"version", version}, {"ads", ads}, {"window", {width, height}}};
}

RecordHeader RecordHeader::fromJson(const json& j) {
    RecordHeader h;
    h.seed = j.at("seed").get<uint64_t>();
    h.version = j.value("version", "");
    h.ads = j.value("ads", true);
    if (j.contains("window")) {
        h.width = j["window"].at(0).get<int>();
        h.height = j["window"].at(1).get<int>();
    }
    return h;
}

MatchRecorder::MatchRecorder(engine::Engine& engine, const RecordHeader& header, Sink sink)
    : engine_(engine), sink_(std::move(sink)) {
    sink_(header.toJson().dump());
    engine_.afterOperation = [this](std::string_view op) { line(op); };
    engine_.afterSceneStart = [this](engine::Scene& s) {
        if (s.first<GameScript>()) line("start");
    };
    engine_.onFrame = [this](double dt) { dts_.push_back(dt); };
    engine_.onInput = [this](const engine::Engine::Input& in) {
        json j;
        j["frame"] = engine_.frameCount() + 1;
        switch (in.kind) {
        case engine::Engine::Input::At:
            j["input"] = {{"at", {in.world.x, in.world.y}}, {"minHalf", in.minHalf}};
            break;
        case engine::Engine::Input::Path:
            j["input"] = {{"press", in.text}};
            break;
        case engine::Engine::Input::Key:
            j["input"] = {{"key", in.text}};
            break;
        case engine::Engine::Input::CloseAd:
            j["input"] = {{"closeAd", true}};
            break;
        }
        write(j);
    };
}

MatchRecorder::~MatchRecorder() {
    flushFrames();
    engine_.afterOperation = nullptr;
    engine_.afterSceneStart = nullptr;
    engine_.onFrame = nullptr;
    engine_.onInput = nullptr;
}

void MatchRecorder::flushFrames() {
    if (dts_.empty()) return;
    const json j{{"dt", dts_}};
    dts_.clear();
    if (onLine) onLine(j);
    sink_(j.dump());
}

void MatchRecorder::write(const json& j) {
    flushFrames();
    if (onLine) onLine(j);
    sink_(j.dump());
}

void MatchRecorder::line(std::string_view op) {
    json j;
    j["t"] = engine_.time();
    j["frame"] = engine_.frameCount();
    j["scene"] = engine_.scene() ? engine_.scene()->name() : "";
    j["op"] = op;
    j["state"] = recordState(engine_);
    write(j);
}

int replayRecord(const std::string& path, const std::string& assetDir) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "ludo: --replay: cannot read '%s'\n", path.c_str());
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    RecordHeader header;
    std::multimap<uint64_t, engine::Engine::Input> inputs;
    std::vector<double> dts;
    try {
        if (lines.empty()) throw std::runtime_error("the file is empty");
        header = RecordHeader::fromJson(json::parse(lines[0]));
        for (size_t i = 1; i < lines.size(); ++i) {
            const json j = json::parse(lines[i]);
            if (j.contains("dt")) {
                for (double d : j["dt"])
                    dts.push_back(d);
            } else if (j.contains("input")) {
                const json& x = j["input"];
                engine::Engine::Input e{engine::Engine::Input::Path, {}, {}, 0};
                if (x.contains("at")) {
                    e.kind = engine::Engine::Input::At;
                    e.world = {x["at"].at(0).get<float>(), x["at"].at(1).get<float>()};
                    e.minHalf = x.value("minHalf", 0.0f);
                } else if (x.contains("key")) {
                    e = {engine::Engine::Input::Key, x["key"].get<std::string>(), {}, 0};
                } else if (x.contains("closeAd")) {
                    e.kind = engine::Engine::Input::CloseAd;
                } else {
                    e.text = x.at("press").get<std::string>();
                }
                inputs.emplace(j.at("frame").get<uint64_t>(), e);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ludo: --replay: '%s' is not a match record: %s\n", path.c_str(),
                     e.what());
        return 2;
    }

    engine::EngineConfig config;
    config.assetDir = assetDir;
    config.seed = header.seed;
    config.screenWidth = header.width;
    config.screenHeight = header.height;
    engine::Engine e(config);
    registerGameScripts(e);
    e.ads().setServing(header.ads);
    MainMenuScript::howManyPlayers = 0;

    size_t next = 0;
    std::string firstDifference;
    auto compare = [&](const std::string& got) {
        if (!firstDifference.empty()) return;
        if (next >= lines.size() || lines[next] != got)
            firstDifference = "line " + std::to_string(next + 1) + " differs:\n  recorded: " +
                              (next < lines.size() ? lines[next] : "(end of file)") +
                              "\n  replayed: " + got;
        ++next;
    };
    {
        MatchRecorder recorder(e, header, compare);
        if (!e.loadSceneNow("Main Menu")) return 2;
        for (size_t f = 0; f < dts.size() && firstDifference.empty(); ++f) {
            auto [lo, hi] = inputs.equal_range(e.frameCount() + 1);
            for (auto it = lo; it != hi; ++it)
                e.queue(it->second);
            e.frame(dts[f]);
        }
    }
    if (firstDifference.empty() && next != lines.size())
        firstDifference = "the replay ended at line " + std::to_string(next) + " of " +
                          std::to_string(lines.size());
    if (!firstDifference.empty()) {
        std::fprintf(stderr, "ludo: replay: %s\n", firstDifference.c_str());
        return 1;
    }
    std::printf("replay: all %zu lines match\n", lines.size());
    return 0;
}

} // namespace ludo
