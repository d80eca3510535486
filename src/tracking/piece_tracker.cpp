/*
 * Remembers, per piece, the last "blocks"-tagged object it began to touch, in slots indexed by
 * piece number, and plays a sound when that name marks a safe house.
 */
#include "piece_tracker.h"

#include "block_names.h"
#include "platform/runtime/runtime.h"
#include "presentation/sound_manager.h"

namespace ludo {

void PieceTracker::start() {
    colName[piece_] = std::string(kNoBlock);
}

void PieceTracker::onBeginTouch(engine::GameObject& other) {
    if (other.tag() != kBlockTag) return;
    colName[piece_] = other.name();
    if (isSafeHouse(other.name())) audio::play(SoundManagerScript::safeHouseAudioSource);
}

std::string PieceTracker::className(int piece) {
    return pieceCapitalStem(piece) + "_Script";
}

void PieceTracker::registerAll(runtime::Runtime& engine) {
    // Capturing p by value gives each factory its own index after the loop ends.
    for (int p = 0; p < kPieces; ++p)
        engine.registerScript(className(p), [p] { return std::make_unique<PieceTracker>(p); });
}

} // namespace ludo
