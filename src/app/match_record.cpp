/*
 * Turns a running game into a text record, and plays such a record back to check that the game
 * still behaves the same. MatchRecorder listens to the runtime's hooks and hands JSON lines to a
 * sink, holding frame times back in dts_ until another line, a full batch or destruction pushes
 * them out. A replay sets up a fresh runtime from the record's header, drives it through Loop, and
 * attaches a recorder whose sink compares what it gets with the file. Lines are compared as text,
 * so a change to the JSON written here breaks the match with existing records.
 */
#include "match_record.h"

#include "announce_out.h"
#include "record_reader.h"

#include "game_scripts.h"
#include "match/game_script.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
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

// Board keys appear only while the scene holds a GameScript; otherwise the state is just the
// player count. The JSON library sorts object keys, so the order of assignments does not show, but
// the arrays keep the order of these loops.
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
    json j{{"seed", seed}, {"version", version}, {"ads", ads}, {"window", {width, height}}};
    if (format >= 2) j["format"] = format; // a format 1 header is written as it was
    return j;
}

MatchRecorder::MatchRecorder(runtime::Runtime& engine, const RecordHeader& header, Sink sink)
    : engine_(engine), sink_(std::move(sink)) {
    // The header goes straight to the sink before any hook is subscribed, so it comes first, and
    // onLine, which can only be set afterwards, does not see it.
    sink_(header.toJson().dump());
    subscriptions_.push_back(
        engine_.afterOperation.subscribe([this](std::string_view op) { line(op); }));
    subscriptions_.push_back(engine_.afterSceneStart.subscribe([this](engine::Scene& s) {
        if (s.first<GameScript>()) line("start");
    }));
    // With nothing else to record, 600 frames go out as two lines of 256 times, and the remaining
    // 88 wait for the next write or the destructor.
    subscriptions_.push_back(engine_.onFrame.subscribe([this](double dt) {
        dts_.push_back(dt);
        // An idle stretch still goes out as it happens, in lines of a bounded length.
        if (dts_.size() >= kFrameTimesPerLine) flushFrames();
    }));
    // A format 1 header gets no sound lines, so replaying a record that has none does not produce
    // any either.
    if (header.format >= 2)
        subscriptions_.push_back(engine_.onSound.subscribe([this](const audio::AudioClip& c) {
            // Frame times pending stay pending: the line names its frame, and a walk's
            // chimes do not cut its frame times into pieces.
            const json j{{"frame", engine_.frameCount()}, {"sound", c.name}};
            if (onLine) onLine(j);
            sink_(j.dump());
        }));
    subscriptions_.push_back(engine_.onInput.subscribe([this](const runtime::Runtime::Input& in) {
        json j;
        // An input belongs to the frame about to run, hence the + 1: with 41 frames run it is
        // filed under 42, the number RecordSource::beforeFrame looks up when frameCount() is 41
        // again.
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

// Sends out the last frame times, so the sink and whatever onLine refers to must outlive the
// recorder.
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

// Pending frame times go first, which keeps the file in the order things happened: the frames
// before an event stand before its line.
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

// The error is asked for only after both loops have drained the stream. A record without
// operations is refused because replaying it would prove nothing.
std::optional<ParsedRecord> readRecord(std::istream& in, std::string* error) {
    RecordStream stream(in, true);
    ParsedRecord r;
    r.header = stream.header();
    while (const std::optional<double> dt = stream.nextFrameTime())
        r.dts.push_back(*dt);
    while (std::optional<RecordStream::Line> l = stream.nextLine(true))
        r.lines.push_back(std::move(l->text));
    r.inputs = stream.takeInputs();
    r.operations = stream.operations();
    std::string why = stream.error();
    if (why.empty() && r.operations == 0) why = "it holds no operations to compare";
    if (!why.empty()) {
        if (error) *error = why;
        return std::nullopt;
    }
    return r;
}

// The run ends when the frame times are used up. Several inputs may share a frame number, and all
// of them are queued.
InputSource::End RecordSource::beforeFrame(runtime::Runtime& e) {
    if (next_ >= record_.dts.size()) return End::Exhausted;
    auto [lo, hi] = record_.inputs.equal_range(e.frameCount() + 1);
    for (auto it = lo; it != hi; ++it)
        e.queue(it->second);
    return End::None;
}

// An empty e means no failure so far, so each step runs only if those before it succeeded. Both
// messages are worded to follow the file's name.
std::optional<ParsedRecord> readRecordFile(const std::string& path, std::string* why) {
    std::string e = engine::checkReadable(path, kMaxRecordBytes);
    std::ifstream in;
    if (e.empty()) in.open(path);
    if (e.empty() && !in) e = "cannot open the file";
    if (!e.empty()) {
        if (why) *why = "cannot be read: " + e;
        return std::nullopt;
    }
    std::optional<ParsedRecord> parsed = readRecord(in, &e);
    if (!parsed && why) *why = "is not a match record: " + e;
    return parsed;
}

namespace {
// Frame times are the replay's input, fed back in order whatever lines they came in (older
// records held a whole idle stretch in one line); every other line must match.
bool frameTimes(const std::string& l) {
    // A backward search from position 0 can match only at the start, so this is a prefix test. It
    // relies on dump() writing no spaces.
    return l.rfind("{\"dt\":", 0) == 0;
}
} // namespace

void LineCheck::skipFrameTimes() {
    while (next_ < lines_.size() && frameTimes(lines_[next_]))
        ++next_;
}

void LineCheck::operator()(const std::string& got) {
    if (!difference_.empty() || frameTimes(got)) return;
    skipFrameTimes();
    if (next_ >= lines_.size() || lines_[next_] != got) {
        differingLine_ = next_ + 1;
        recorded_ = next_ < lines_.size() ? lines_[next_] : "(end of file)";
        replayed_ = got;
        difference_ = "line " + std::to_string(next_ + 1) + " differs:\n  recorded: " + recorded_ +
                      "\n  replayed: " + replayed_;
    }
    ++next_;
}

void LineCheck::finish() {
    skipFrameTimes();
    if (difference_.empty() && next_ != lines_.size()) {
        differingLine_ = next_ + 1;
        difference_ = "the replay ended at line " + std::to_string(next_) + " of " +
                      std::to_string(lines_.size());
    }
}

int replayRecord(const std::string& path, const std::string& assetDir, ConsoleLog::Mode mode,
                 bool announce) {
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "ludo: --replay: '%s' %s\n", path.c_str(), why.c_str());
        return 2;
    };
    // Read twice, a line at a time: once to check it all, once to play it.
    std::string why = engine::checkReadable(path, kMaxRecordBytes);
    std::ifstream in;
    if (why.empty()) in.open(path, std::ios::binary);
    if (why.empty() && !in) why = "cannot open the file";
    if (!why.empty()) return refuse("cannot be read: " + why);
    const std::optional<RecordSummary> summary =
        checkRecord(in, &why, [] { return stopSignal() != 0; });
    // Asked before the summary is looked at: a check broken off by a signal is no verdict on the
    // file.
    if (stopSignal() != 0) return stoppedExitCode(0);
    if (!summary) return refuse("is not a match record: " + why);
    // The first pass can leave the stream's state bits set, and a seek on a failed stream does
    // nothing, so they are cleared first.
    in.clear();
    in.seekg(0);
    RecordStream stream(in);
    const RecordHeader& header = stream.header();

    runtime::RuntimeConfig config;
    config.assetDir = assetDir;
    config.seed = header.seed;
    config.screenWidth = header.width;
    config.screenHeight = header.height;
    runtime::Runtime e(config);
    ConsoleLog console(e.log(), mode);
    registerGameScripts(e);
    e.ads().setServing(header.ads);
    const std::unique_ptr<Announcer> announcer = announce ? startAnnouncer(e, true) : nullptr;

    std::string firstDifference;
    // Frame times are the replay's input, fed back in order whatever lines they came in
    // (older records held a whole idle stretch in one line); every other line must match.
    auto frameTimes = [](const std::string& l) { return l.rfind("{\"dt\":", 0) == 0; };
    // The recorder's sink. Setting firstDifference also ends the loop below. When the file has no
    // line left, the number reported is one past its end: 41 for a record of 40 lines.
    auto compare = [&](const std::string& got) {
        if (!firstDifference.empty() || frameTimes(got)) return;
        std::optional<RecordStream::Line> recorded = stream.nextLine();
        if (recorded && recorded->text == got) return;
        if (!recorded) recorded = stream.nextLine(true);
        firstDifference =
            "line " + std::to_string(recorded ? recorded->number : summary->lines + 1) +
            " differs:\n  recorded: " + (recorded ? recorded->text : "(end of file)") +
            "\n  replayed: " + got;
    };
    {
        // Created before the first scene loads, so that what the load records is compared too. Its
        // last flush comes at the end of this block, while everything compare captures is still
        // alive.
        MatchRecorder recorder(e, header, compare);
        if (!e.loadSceneNow("Main Menu")) return 2;
        StreamSource source(stream);
        Loop loop(e, source);
        while (firstDifference.empty() && stopSignal() == 0 && loop.step()) {
        }
    }
    // The order matters: a stop, a fatal error or a stream error cuts the run short, and would
    // otherwise be reported as a difference between record and replay.
    if (stopSignal() != 0) return stoppedExitCode(0);
    if (!e.fatalError().empty()) return 2; // the console log has said why
    if (!stream.error().empty()) return refuse("changed while it was replayed: " + stream.error());
    if (firstDifference.empty())
        if (const std::optional<RecordStream::Line> left = stream.nextLine(true))
            firstDifference = "the replay ended at line " + std::to_string(left->number - 1) +
                              " of " + std::to_string(summary->lines);
    if (!firstDifference.empty()) {
        std::fprintf(stderr, "ludo: replay: %s\n", firstDifference.c_str());
        return 1;
    }
    std::printf("replay: all %zu lines match\n", summary->lines);
    return 0;
}

} // namespace ludo
