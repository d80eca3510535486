// Sending opposing pieces home from the square the last mover stopped on.
#include "game_script.h"
#include "menus/main_menu.h"
#include "platform/engine/engine.h"
#include "presentation/sound_manager.h"
#include "tracking/block_names.h"
#include "tracking/piece_tracker.h"

namespace ludo {

namespace {
std::string moverText(Colour c) {
    return std::string(colourWord(c)) + " PLAYER";
}

// The colours whose pieces a mover of colour `c` can capture, in the order they are tested.
std::vector<Colour> opponents(int players, Colour c) {
    using C = Colour;
    switch (players) {
    case 4:
        switch (c) {
        case C::Red:
            return {C::Green, C::Blue, C::Yellow};
        case C::Green:
            return {C::Red, C::Blue, C::Yellow};
        case C::Blue:
            return {C::Red, C::Green, C::Yellow};
        case C::Yellow:
            return {C::Red, C::Green, C::Blue};
        }
        break;
    case 3:
        switch (c) {
        case C::Red:
            return {C::Yellow, C::Blue};
        case C::Yellow:
            return {C::Red, C::Blue};
        case C::Blue:
            return {C::Red, C::Yellow};
        case C::Green:
            return {};
        }
        break;
    case 2:
        if (c == C::Red) return {C::Green};
        if (c == C::Green) return {C::Red};
        break;
    }
    return {};
}

// The order in which the mover's colour is looked for, among the seated colours only.
std::vector<Colour> moverSearchOrder(int players) {
    using C = Colour;
    switch (players) {
    case 4:
        return {C::Red, C::Green, C::Blue, C::Yellow};
    case 3:
        return {C::Red, C::Yellow, C::Blue};
    case 2:
        return {C::Red, C::Green};
    default:
        return {};
    }
}
} // namespace

void GameScript::capturePhase() {
    // Whose block: copy the last mover's recorded block name.
    for (Colour c : {Colour::Red, Colour::Blue, Colour::Green, Colour::Yellow}) {
        if (currentPlayerName.find(moverText(c)) == std::string::npos) continue;
        for (int n = 0; n < kPiecesPerColour; ++n) {
            const int p = pieceIndex(c, n);
            if (currentPlayerName != pieceName(p)) continue;
            if (c == Colour::Red || c == Colour::Green)
                engine().log().info("currentPlayerName = " + currentPlayerName);
            currentPlayer = PieceTracker::colName[p];
            break;
        }
    }
    if (currentPlayerName == "none") return;

    const int players = MainMenuScript::howManyPlayers;
    std::optional<Colour> mover;
    for (Colour c : moverSearchOrder(players)) {
        if (currentPlayerName.find(moverText(c)) != std::string::npos) {
            mover = c;
            break;
        }
    }
    if (!mover) return;

    // "none" means no block recorded: two pieces that recorded nothing do not share a square.
    if (currentPlayer == kSafeSquare || currentPlayer == kNoBlock) return;
    for (Colour opponent : opponents(players, *mover)) {
        for (int n = 0; n < kPiecesPerColour; ++n) {
            const int p = pieceIndex(opponent, n);
            std::string& recorded = PieceTracker::colName[p];
            if (recorded != currentPlayer || recorded == kSafeSquare) continue;
            audio::play(SoundManagerScript::dismissalAudioSource);
            pieces[p].object->setPosition(pieces[p].startPos);
            recorded = std::string(kNoBlock);
            pieces[p].steps = 0;
            playerTurn = std::string(colourWord(*mover));
        }
    }
}

} // namespace ludo
