#include "match_record.h"

#include "game_scripts.h"
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/engine/file_read.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "stop_signal.h"
#include "tracking/piece_tracker.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace ludo {

using nlohmann::json;

json recordState(runtime::Runtime& engine) {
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

namespace {

// Record values are checked before they are converted: a float beyond an int's range, or
// a double beyond a float's, has no defined conversion.
int intIn(const json& v, int lo, int hi, const char* what) {
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        throw std::runtime_error(std::string(what) + " must be a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v.get<int64_t>());
}

uint64_t unsignedOf(const json& v, const char* what) {
    if (!v.is_number_unsigned())
        throw std::runtime_error(std::string(what) + " must be a whole number");
    return v.get<uint64_t>();
}

double numberIn(const json& v, double lo, double hi, const char* what) {
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
        throw std::runtime_error(std::string(what) + " must be a number from " + json(lo).dump() +
                                 " to " + json(hi).dump());
    return v.get<double>();
}

} // namespace

RecordHeader RecordHeader::fromJson(const json& j) {
    if (!j.is_object()) throw std::runtime_error("the first line is not a header");
    RecordHeader h;
    h.seed = unsignedOf(j.at("seed"), "\"seed\"");
    h.version = j.value("version", "");
    h.ads = j.value("ads", true);
    if (j.contains("window")) {
        const json& w = j["window"];
        if (!w.is_array() || w.size() != 2) throw std::runtime_error("\"window\" must be [w, h]");
        h.width = intIn(w[0], 100, 16384, "the window width");
        h.height = intIn(w[1], 100, 16384, "the window height");
    }
    return h;
}

MatchRecorder::MatchRecorder(runtime::Runtime& engine, const RecordHeader& header, Sink sink)
    : engine_(engine), sink_(std::move(sink)) {
    sink_(header.toJson().dump());
    subscriptions_.push_back(
        engine_.afterOperation.subscribe([this](std::string_view op) { line(op); }));
    subscriptions_.push_back(engine_.afterSceneStart.subscribe([this](engine::Scene& s) {
        if (s.first<GameScript>()) line("start");
    }));
    subscriptions_.push_back(engine_.onFrame.subscribe([this](double dt) {
        dts_.push_back(dt);
        // An idle stretch still goes out as it happens, in lines of a bounded length.
        if (dts_.size() >= kFrameTimesPerLine) flushFrames();
    }));
    subscriptions_.push_back(engine_.onInput.subscribe([this](const runtime::Runtime::Input& in) {
        json j;
        j["frame"] = engine_.frameCount() + 1;
        switch (in.kind) {
        case runtime::Runtime::Input::At:
            j["input"] = {{"at", {in.world.x, in.world.y}}, {"minHalf", in.minHalf}};
            break;
        case runtime::Runtime::Input::Path:
            j["input"] = {{"press", in.text}};
            break;
        case runtime::Runtime::Input::Key:
            j["input"] = {{"key", in.text}};
            break;
        case runtime::Runtime::Input::CloseAd:
            j["input"] = {{"closeAd", true}};
            break;
        }
        write(j);
    }));
}

MatchRecorder::~MatchRecorder() {
    flushFrames();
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

std::optional<ParsedRecord> readRecord(std::istream& in, std::string* error) {
    ParsedRecord r;
    size_t at = 0; // the line being read, for the message
    try {
        for (std::string l; std::getline(in, l);)
            r.lines.push_back(std::move(l));
        if (in.bad()) throw std::runtime_error("cannot read the file");
        if (r.lines.empty()) throw std::runtime_error("the file is empty");
        r.header = RecordHeader::fromJson(json::parse(r.lines[0]));
        if (r.header.version != LUDO_VERSION)
            throw std::runtime_error("it was made by version \"" + r.header.version +
                                     "\" and this is " LUDO_VERSION);
        for (at = 1; at < r.lines.size(); ++at) {
            const json j = json::parse(r.lines[at]);
            if (!j.is_object()) throw std::runtime_error("expected an object");
            if (j.contains("dt")) {
                if (!j["dt"].is_array()) throw std::runtime_error("\"dt\" must be a list");
                for (const json& d : j["dt"])
                    r.dts.push_back(numberIn(d, 0, 3600, "a frame time"));
            } else if (j.contains("input")) {
                const json& x = j["input"];
                if (!x.is_object()) throw std::runtime_error("\"input\" must be an object");
                runtime::Runtime::Input e{runtime::Runtime::Input::Path, {}, {}, 0};
                if (x.contains("at")) {
                    e.kind = runtime::Runtime::Input::At;
                    if (!x["at"].is_array() || x["at"].size() != 2)
                        throw std::runtime_error("\"at\" must be [x, y]");
                    e.world = {static_cast<float>(numberIn(x["at"][0], -1e9, 1e9, "a tap")),
                               static_cast<float>(numberIn(x["at"][1], -1e9, 1e9, "a tap"))};
                    e.minHalf = x.contains("minHalf")
                                    ? static_cast<float>(numberIn(x["minHalf"], 0, 1e9, "minHalf"))
                                    : 0.0f;
                } else if (x.contains("key")) {
                    e = {runtime::Runtime::Input::Key, x["key"].get<std::string>(), {}, 0};
                } else if (x.contains("closeAd")) {
                    e.kind = runtime::Runtime::Input::CloseAd;
                } else {
                    e.text = x.at("press").get<std::string>();
                }
                r.inputs.emplace(unsignedOf(j.at("frame"), "\"frame\""), e);
            } else if (j.contains("op")) {
                ++r.operations;
            }
        }
    } catch (const std::bad_alloc&) {
        if (error) *error = "it does not fit in the memory there is";
        return std::nullopt;
    } catch (const std::exception& e) {
        std::string what = e.what();
        // The JSON library counts lines within the one line it was given.
        if (auto pos = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && pos != std::string::npos)
            what = what.substr(pos + 2);
        if (error) *error = r.lines.empty() ? what : "line " + std::to_string(at + 1) + ": " + what;
        return std::nullopt;
    }
    if (r.operations == 0) {
        if (error) *error = "it holds no operations to compare";
        return std::nullopt;
    }
    return r;
}

int replayRecord(const std::string& path, const std::string& assetDir, ConsoleLog::Mode mode) {
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "ludo: --replay: '%s' %s\n", path.c_str(), why.c_str());
        return 2;
    };
    std::string why = engine::checkReadable(path, kMaxRecordBytes);
    std::ifstream in;
    if (why.empty()) in.open(path);
    if (why.empty() && !in) why = "cannot open the file";
    if (!why.empty()) return refuse("cannot be read: " + why);
    std::optional<ParsedRecord> parsed = readRecord(in, &why);
    if (!parsed) return refuse("is not a match record: " + why);
    const RecordHeader& header = parsed->header;
    const std::vector<std::string>& lines = parsed->lines;
    const std::vector<double>& dts = parsed->dts;
    const auto& inputs = parsed->inputs;

    runtime::RuntimeConfig config;
    config.assetDir = assetDir;
    config.seed = header.seed;
    config.screenWidth = header.width;
    config.screenHeight = header.height;
    runtime::Runtime e(config);
    ConsoleLog console(e.log(), mode);
    registerGameScripts(e);
    e.ads().setServing(header.ads);

    size_t next = 0;
    std::string firstDifference;
    // Frame times are the replay's input, fed back in order whatever lines they came in
    // (older records held a whole idle stretch in one line); every other line must match.
    auto frameTimes = [](const std::string& l) { return l.rfind("{\"dt\":", 0) == 0; };
    auto skipFrameTimes = [&] {
        while (next < lines.size() && frameTimes(lines[next]))
            ++next;
    };
    auto compare = [&](const std::string& got) {
        if (!firstDifference.empty() || frameTimes(got)) return;
        skipFrameTimes();
        if (next >= lines.size() || lines[next] != got)
            firstDifference = "line " + std::to_string(next + 1) + " differs:\n  recorded: " +
                              (next < lines.size() ? lines[next] : "(end of file)") +
                              "\n  replayed: " + got;
        ++next;
    };
    {
        MatchRecorder recorder(e, header, compare);
        if (!e.loadSceneNow("Main Menu")) return 2;
        for (size_t f = 0; f < dts.size() && firstDifference.empty() && stopSignal() == 0; ++f) {
            auto [lo, hi] = inputs.equal_range(e.frameCount() + 1);
            for (auto it = lo; it != hi; ++it)
                e.queue(it->second);
            e.frame(dts[f]);
        }
    }
    if (stopSignal() != 0) return stoppedExitCode(0);
    if (!e.fatalError().empty()) return 2; // the console log has said why
    skipFrameTimes();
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
