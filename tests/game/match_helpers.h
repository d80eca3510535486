#pragma once
// Small helpers shared by the match, movement and tracking tests.
#include "harness.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace ludo::test {

// The object path of a piece on the board: "Red Player I" ... "Yellow Player IV".
inline std::string piecePath(int piece) {
    return std::string(capitalName(pieceColour(piece))) + " Player " +
           std::string(kNumerals[pieceNumeral(piece)]);
}

// Hears every trigger contact its object begins, like a tracker does, and keeps the names
// of the blocks in the order they were entered.
class BlockRecorder : public engine::Script {
public:
    void onBeginTouch(engine::GameObject& other) override {
        if (other.tag() == "blocks") entered.push_back(other.name());
    }
    std::vector<std::string> entered;
};

inline BlockRecorder& recordBlocks(Game& game, int piece) {
    return game.controller().pieces[piece].object->add<BlockRecorder>();
}

// Counts the operations the engine invokes by name (button presses, tween completions).
struct OperationCounter {
    explicit OperationCounter(Game& game) : engine(*game.engine) {
        listener = engine.afterOperation.subscribe(
            [this](std::string_view op) { ++counts[std::string(op)]; });
    }
    int operator[](const std::string& op) const {
        auto it = counts.find(op);
        return it == counts.end() ? 0 : it->second;
    }
    runtime::Runtime& engine;
    std::map<std::string, int> counts;
    engine::Subscription listener;
};

// Names of the blocks a piece of colour `c` steps on from step count `from` (exclusive) to
// `to` (inclusive): blocks from..to-1 of its path.
inline std::vector<std::string> blockNames(GameScript& g, Colour c, int from, int to) {
    std::vector<std::string> names;
    for (int k = from; k < to; ++k)
        names.push_back(g.colour(c).movementBlocks[k]->name());
    return names;
}

// Every piece button and border of a colour, as one value to compare before and after.
struct ColourSnapshot {
    std::array<bool, 4> interactable{}, enabled{}, border{};
    friend bool operator==(const ColourSnapshot&, const ColourSnapshot&) = default;
};
inline ColourSnapshot snapshot(GameScript& g, Colour c) {
    ColourSnapshot s;
    for (int n = 0; n < kPiecesPerColour; ++n) {
        s.interactable[n] = g.piece(c, n).button->interactable;
        s.enabled[n] = g.piece(c, n).button->enabled;
        s.border[n] = g.piece(c, n).border->activeSelf();
    }
    return s;
}

// An asset directory whose board scene is the real one changed by `edit` (text in, text
// out); the sounds and fonts are the real ones. For scene data the real board does not
// have, such as a dice that does not start on the red spot.
inline std::string boardVariant(const std::string& name,
                                const std::function<std::string(std::string)>& edit) {
    namespace fs = std::filesystem;
    const fs::path source = LUDO_SOURCE_ASSETS;
    const fs::path dir = tempPath(name);
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const char* sub : {"sounds", "fonts"})
        fs::create_directory_symlink(fs::absolute(source / sub), dir / sub);
    std::ifstream in(source / "scenes" / "Ludo.json");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(dir / "scenes" / "Ludo.json") << edit(text.str());
    return dir.string();
}

// Replaces the first occurrence of `from` after `anchor` in `text`; fails the test when
// either is missing, so a changed board cannot silently void a test.
inline std::string replaceAfter(std::string text, const std::string& anchor,
                                const std::string& from, const std::string& to) {
    const size_t a = text.find(anchor);
    const size_t at = a == std::string::npos ? a : text.find(from, a);
    if (at == std::string::npos) {
        ADD_FAILURE() << "board scene has no \"" << from << "\" after \"" << anchor << "\"";
        return text;
    }
    return text.replace(at, from.size(), to);
}

// Rebuilds the game's engine on another asset directory (a board variant).
inline void useAssets(Game& game, const std::string& dir) {
    game.log.reset();
    runtime::RuntimeConfig config;
    config.assetDir = dir;
    config.seed = 1;
    config.mixer = &game.mixer;
    game.engine = std::make_unique<runtime::Runtime>(config);
    registerGameScripts(*game.engine);
    game.log = std::make_unique<engine::LogCapture>(game.engine->log());
}

} // namespace ludo::test
