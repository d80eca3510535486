#include "game_script.h"

#include "menus/dialogs.h"
#include "menus/interstitial.h"
#include "menus/main_menu.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "tracking/block_names.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace ludo {

namespace {
// The names the board's data binds, made once a process, back to back in one string: every
// board build declares the same fields, and a field keeps its name without a copy.
class FieldNames {
public:
    FieldNames() {
        std::vector<std::string> names;
        for (Colour c : kAllColours) {
            const std::string lower(lowerName(c)), capital(capitalName(c));
            names.insert(names.end(), {"frame" + capital, lower + "Screen", lower + "RankText",
                                       lower + "DiceRollPos", lower + "MovementBlocks"});
        }
        for (int p = 0; p < kPieces; ++p) {
            const std::string stem = pieceStem(p);
            names.insert(names.end(), {stem, stem + "_Border", pieceCapitalStem(p) + "_Button",
                                       stem + "_Pos", stem + "_UI"});
        }
        for (int k = 0; k < 6; ++k)
            names.push_back("dice" + std::to_string(k + 1) + "_Roll_Animation");
        size_t total = 0;
        for (const std::string& n : names)
            total += n.size();
        text_.reserve(total); // the views stay where they point
        for (const std::string& n : names) {
            views_.emplace_back(text_.data() + text_.size(), n.size());
            text_ += n;
        }
    }
    // frameRed, redScreen, redRankText, redDiceRollPos, redMovementBlocks ...
    std::string_view colour(Colour c, int k) const { return views_[index(c) * 5 + k]; }
    // redPlayerI, redPlayerI_Border, RedPlayerI_Button, redPlayerI_Pos, redPlayerI_UI ...
    std::string_view piece(int p, int k) const { return views_[(kColours + p) * 5 + k]; }
    // dice1_Roll_Animation ...
    std::string_view diceFace(int k) const { return views_[(kColours + kPieces) * 5 + k]; }

private:
    std::string text_;
    std::vector<std::string_view> views_;
};
} // namespace

GameScript::GameScript() {
    // Construction defaults: RED to move, nobody moved yet, currentPlayer "none", empty
    // movement paths, every int 0.
    setSide(Colour::Red);
    setMover(std::nullopt);
    static const FieldNames names;
    for (Colour c : kAllColours) {
        ColourState& s = colour(c);
        field(names.colour(c, 0), &s.frame);
        field(names.colour(c, 1), &s.screen);
        field(names.colour(c, 2), &s.rankText);
        field(names.colour(c, 3), &s.diceRollPos);
        field(names.colour(c, 4), &s.movementBlocks);
    }
    for (int p = 0; p < kPieces; ++p) {
        PieceState& s = pieces[p];
        field(names.piece(p, 0), &s.object);
        field(names.piece(p, 1), &s.border);
        field(names.piece(p, 2), &s.button);
        // Public, but the set-up overwrites it with where the piece stands.
        field(names.piece(p, 3), &s.startPos, false);
        operation(std::string(names.piece(p, 4)), [this, p] { movePiece(p); });
    }
    field("diceRoll", &diceRoll);
    field("DiceRollButton", &DiceRollButton);
    for (int k = 0; k < 6; ++k)
        field(names.diceFace(k), &diceFaces[k]);
    field("confirmScreen", &confirmScreen);
    field("gameCompletedScreen", &gameCompletedScreen);

    operation("DiceRoll", [this] { DiceRoll(); });
    operation("InitializeDice", [this] { InitializeDice(); });
    operation("ExitMethod", [this] { ExitMethod(); });
    operation("yesMethod", [this] { yesMethod(); });
    operation("noMethod", [this] { noMethod(); });
    operation("yesGameCompleted", [this] { yesGameCompleted(); });
    operation("noGameCompleted", [this] { noGameCompleted(); });
    operation("onInterstitialAdReadyEvent", [this] { onInterstitialAdReadyEvent(); });
    eligibility_ =
        &routine("PlayersNotInitialized", kEligibilityWait, [this] { PlayersNotInitialized(); });
    gameCompleted_ =
        &routine("GameCompletedRoutine", kGameCompletedWait, [this] { GameCompletedRoutine(); });
}

std::string GameScript::validate() const {
    // A board the rules cannot be played on is a fault of the scene file, caught at load.
    // Sorted lists rather than sets: this runs at every board load, and a set allocates for
    // each of the few hundred blocks.
    auto addOnce = [](auto& sorted, auto value) {
        auto it = std::lower_bound(sorted.begin(), sorted.end(), value, std::less<>());
        if (it != sorted.end() && *it == value) return false;
        sorted.insert(it, value);
        return true;
    };
    std::vector<std::string_view> capturable;
    std::vector<const engine::GameObject*> seen;
    for (Colour c : kAllColours) {
        const auto& path = colours[index(c)].movementBlocks;
        const std::string field = std::string(lowerName(c)) + "MovementBlocks";
        if (path.size() <= 6)
            return field + ": a movement path needs more than six blocks, this one has " +
                   std::to_string(path.size());
        std::vector<const engine::GameObject*> own;
        own.reserve(path.size());
        for (const engine::GameObject* b : path) {
            if (b->tag() != kBlockTag)
                return field + ": \"" + b->path() + "\" is not tagged \"blocks\"";
            if (b->name() == kNoBlock) return field + ": no block may be named \"none\"";
            if (!addOnce(own, b))
                return field + ": \"" + b->path() + "\" appears twice in one path";
            if (b->name() != kSafeSquare && addOnce(seen, b) &&
                !addOnce(capturable, std::string_view(b->name())))
                return field + ": two blocks are named \"" + b->name() +
                       "\"; only \"Star\" squares may share a name";
        }
    }
    return {};
}

void GameScript::start() {
    engine::Core& e = engine();
    e.display().vSyncCount = 1;
    e.display().targetFrameRate = 30;
    randomNo = e.makeRandom();
    for (engine::GameObject* face : diceFaces)
        face->setActive(false);
    for (PieceState& p : pieces)
        p.startPos = p.object->position();
    for (Colour c : {Colour::Red, Colour::Yellow, Colour::Blue, Colour::Green})
        for (int n = 0; n < kPiecesPerColour; ++n)
            piece(c, n).border->setActive(false);
    for (Colour c : {Colour::Red, Colour::Green, Colour::Yellow, Colour::Blue})
        colour(c).screen->setActive(false);

    // Seating: the side to move, its turn frame, the dice, and the colours not playing.
    seating = &seatingFor(MainMenuScript::howManyPlayers);
    if (const std::optional<Colour> first = seating->first) {
        setSide(*first);
        for (Colour c : kAllColours)
            colour(c).frame->setActive(c == *first);
        if (seating->diceToFirst) diceRoll->setPosition(colour(*first).diceRollPos->position());
    }
    // The colours nobody plays; a board started without the menu seats nobody and hides none.
    for (Colour c : kAllColours)
        if (!seating->seated.empty() && !isSeated(*seating, c))
            for (int n = 0; n < kPiecesPerColour; ++n)
                piece(c, n).object->setActive(false);
}

void GameScript::setSide(Side s) {
    side_ = s;
    playerTurn = sideWord(s);
}

void GameScript::setMover(std::optional<int> piece) {
    mover_ = piece;
    currentPlayerName = moverWord(piece);
}

void GameScript::ExitMethod() {
    dialogs::open(*confirmScreen);
}

void GameScript::yesMethod() {
    dialogs::leaveFor(*this, "Main Menu");
}

void GameScript::noMethod() {
    dialogs::close(*this, *confirmScreen);
}

void GameScript::yesGameCompleted() {
    dialogs::leaveFor(*this, "Ludo");
}

void GameScript::noGameCompleted() {
    dialogs::leaveFor(*this, "Main Menu");
}

void GameScript::onInterstitialAdReadyEvent() {
    showInterstitial(*this);
}

} // namespace ludo
