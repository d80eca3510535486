#pragma once
#include "board/colours.h"
#include "platform/engine/script.h"

#include <array>
#include <string>

namespace runtime {
class Runtime;
}

namespace ludo {

// Records the name of the last block its piece began to touch. One implementation; the
// sixteen tracker classes (RedPlayerI_Script ... YellowPlayerIV_Script) are this class
// registered under sixteen names, each writing its own piece's slot.
class PieceTracker : public engine::Script {
public:
    explicit PieceTracker(int piece) : piece_(piece) {}
    void start() override;
    void onBeginTouch(engine::GameObject& other) override;
    int piece() const { return piece_; }

    // The sixteen class-level recorded block names (redPlayerI_ColName ...), by piece index.
    // They outlive the board scene; each tracker resets its own at scene start, and a new
    // runtime all sixteen (registerGameScripts).
    static inline std::array<std::string, kPieces> colName = [] {
        std::array<std::string, kPieces> a;
        a.fill("none");
        return a;
    }();
    // "RedPlayerI_Script" for piece 0, and so on.
    static std::string className(int piece);
    static void registerAll(runtime::Runtime& engine);

private:
    int piece_;
};

} // namespace ludo
