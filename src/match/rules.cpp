#include "rules.h"

#include "tracking/block_names.h"

#include <algorithm>

namespace ludo {

NoMoveReason whyNoMove(int pathLength, const std::array<int, 4>& steps, int dice) {
    bool inBase = false, onPath = false;
    int need = 0;
    bool oneNeed = true;
    for (int s : steps) {
        if (s >= pathLength) continue; // home: nothing more to play
        if (s == 0) {
            inBase = true;
            continue;
        }
        const int left = pathLength - s;
        if (onPath && left != need) oneNeed = false;
        onPath = true;
        need = left;
    }
    if (inBase && !onPath && dice != 6) return {NoMoveReason::Kind::NeedSix, 6};
    if (onPath && !inBase && oneNeed) return {NoMoveReason::Kind::NeedExact, need};
    return {NoMoveReason::Kind::NoneCanMove, 0};
}

bool moverIsLogged(Colour c) {
    return c == Colour::Red || c == Colour::Green;
}

std::vector<int> capturedBy(const Seating& seating, int mover, std::string_view block,
                            const std::array<std::string, kPieces>& recorded) {
    std::vector<int> captured;
    if (block == kSafeSquare || block == kNoBlock) return captured;
    forEachOpponent(seating, pieceColour(mover), [&](Colour opponent) {
        for (int n = 0; n < kPiecesPerColour; ++n) {
            const int p = pieceIndex(opponent, n);
            if (recorded[p] == block) captured.push_back(p);
        }
    });
    return captured;
}

std::vector<Announcement> judgeStandings(const Seating& seating,
                                         const std::array<int, kColours>& inHouse, Side side,
                                         const std::array<bool, kColours>& screenShowing) {
    ColourSet done = 0;
    for (Colour c : seating.seated)
        if (finished(inHouse[index(c)])) done |= bit(c);

    std::vector<Announcement> applied;
    // Every rule names a finished colour: until one finishes, none applies (most walks).
    if (done == 0) return applied;
    for (const WinRule& rule : seating.rules) {
        const ColourSet own = rule.finishedSet;
        if (seating.eachRuleApplies ? (own & ~done) != 0 : own != done) continue;
        Side after = kNobody; // a game-ending rule: nobody moves any more
        if (!rule.ends) {
            // It applies on the turn of a colour it names, and hands the turn on past them.
            if (!side || (own & bit(*side)) == 0) continue;
            after = nextColour(seating, *side, own);
        }
        Announcement a;
        a.winSounds = rule.alwaysSounds ? 1 : 0;
        for (Colour c : rule.soundOrder)
            a.winSounds += screenShowing[index(c)] ? 0 : 1;
        a.screens = rule.screens;
        a.ends = rule.ends;
        a.line = rule.line;
        a.turnAfter = after;
        applied.push_back(a);
        side = after;
        if (!seating.eachRuleApplies) break; // each rule names an exact set: one applies
    }
    return applied;
}

} // namespace ludo
