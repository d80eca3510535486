/*
 * Plays the board by looking at which buttons can be pressed and queueing a press on the engine,
 * one decision for each call of step(). The caller runs frames between calls so that a press takes
 * effect before the next look. The checks go from what blocks play to what advances it: advert,
 * pending load or tween, completed dialog, dice, then pieces.
 */
#include "autoplay.h"

#include "match/game_script.h"
#include "platform/ads/ads.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"

#include <algorithm>
#include <array>

namespace ludo {

bool pressPlayerChoice(runtime::Runtime& engine, int players) {
    // Indexed by the player count; the two empty entries fill 0 and 1, which the range check
    // refuses.
    static const char* ops[] = {"", "", "two_player", "three_player", "four_player"};
    if (!engine.scene() || players < 2 || players > 4) return false;
    for (ui::Button* b : engine.scene()->each<ui::Button>()) {
        if (b->operation == ops[players] && b->pressable()) {
            engine.pressButton(*b);
            return true;
        }
    }
    return false;
}

// Reads the board found by the latest step(), and is empty before one is found.
std::vector<std::string> Autoplay::finishOrder() const {
    std::vector<std::string> words;
    if (board_)
        for (Colour c : board_->finishOrder)
            words.emplace_back(colourWord(c));
    return words;
}

bool Autoplay::step(runtime::Runtime& engine) {
    // The close is queued first, so the frame that closes an advert also takes the next move.
    if (engine.ads().interstitialShowing()) {
        engine.closeAd();
        ++actions_;
    }
    engine::Scene* scene = engine.scene();
    // The board pointer belongs to one scene, so it is looked up again when the generation
    // changes, before anything uses it.
    if (engine.sceneGeneration() != generation_) {
        generation_ = engine.sceneGeneration();
        board_ = scene ? scene->first<GameScript>() : nullptr;
    }
    GameScript* g = board_;
    // While a piece walks every button waits for the end of the walk.
    if (!g || engine.loadPending() || engine.tweens().count() > 0) return false;
    if (g->gameCompletedScreen->showing()) {
        // With games_ at 3, the first two dialogs are answered yes and the third returns true
        // unanswered, leaving the final board in place.
        if (completed_ + 1 >= games_) {
            completed_ = games_;
            return true;
        }
        for (ui::Button* b : scene->each<ui::Button>()) {
            if (b->operation == "yesGameCompleted" && b->pressable()) {
                ++completed_;
                ++actions_;
                engine.pressButton(*b);
                break;
            }
        }
        return false;
    }
    if (g->DiceRollButton->pressable()) {
        engine.pressButton(*g->DiceRollButton);
        ++actions_;
        return false;
    }
    std::array<ui::Button*, kPieces> choices;
    int count = 0;
    for (PieceState& p : g->pieces)
        if (p.button->pressable()) choices[static_cast<size_t>(count++)] = p.button;
    if (count > 0) {
        // Only the first count entries of choices are set, so the drawn index must stay below
        // count.
        engine.pressButton(*choices[static_cast<size_t>(random_.range(0, count))]);
        ++actions_;
    }
    return false;
}

} // namespace ludo
