/*
 * Tests a match record's board states one line at a time, each on its own and then against the
 * state before it. add() sorts out the lines that carry no board, runs checkState() and then
 * checkChange(), and keeps the state as the "before" of the next line. Lines must therefore come
 * in record order. The first failure is kept in problem_, and from then on add() refuses every
 * line.
 */
#include "record_check.h"

#include "board/colours.h"
#include "match/seating.h"

#include <set>

namespace ludo {

namespace {
// The step count of a piece that is home. 0 is the start and 1 the square a piece enters on, so
// from 51 a roll of 6 lands exactly on it.
constexpr int kPathLength = 57;

// The colour whose word followed by " PLAYER " begins the name; empty when none does. checkState()
// dereferences the result for a piece that is home, so names in "steps" must have this form.
std::optional<Colour> colourOfPiece(const std::string& name) {
    for (Colour c : kAllColours)
        if (name.rfind(std::string(colourWord(c)) + " PLAYER ", 0) == 0) return c;
    return std::nullopt;
}

bool contains(const nlohmann::json& list, const std::string& v) {
    for (auto& x : list)
        if (x == v) return true;
    return false;
}
} // namespace

// Returns false so that a check can end with `return fail(...)`. Only the first reason is kept.
bool RecordChecker::fail(const std::string& why) {
    if (problem_.empty()) problem_ = "line " + std::to_string(lineNo_) + ": " + why;
    return false;
}

// The state on its own: a seated side to move, a dice value, step counts and house counters
// that agree, and only pieces that may move highlighted.
bool RecordChecker::checkState(const nlohmann::json& st, const std::string& op) {
    const int players = st["players"];
    const std::string turn = st["playerTurn"];
    // "NONE" passes as no side to move. The word is tested before it is dereferenced, and who is
    // seated depends on the number of players.
    if (turn != "NONE" &&
        !(colourFromWord(turn) && isSeated(seatingFor(players), *colourFromWord(turn))))
        return fail("side to move \"" + turn + "\" is not seated");
    const int dice = st["dice"];
    if (dice < 0 || dice > 6) return fail("dice value " + std::to_string(dice));
    if (op == "DiceRoll" && dice < 1) return fail("a roll left no dice value");
    if (op == "InitializeDice" && dice != 0) return fail("turn preparation left the dice value");
    if (op == "PlayersNotInitialized" && st["borders"] != st["buttons"])
        return fail("highlighted borders and enabled piece buttons differ");

    // Pieces home are counted afresh from the step counts, one slot per colour, to hold against
    // the counters in "inHouse".
    int atHome[4] = {0, 0, 0, 0};
    for (auto& [name, v] : st["steps"].items()) {
        const int s = v;
        if (s < 0 || s > kPathLength) return fail(name + " has step count " + std::to_string(s));
        if (s == kPathLength) ++atHome[index(*colourOfPiece(name))];
    }
    for (Colour c : kAllColours) {
        const int counter = st["inHouse"][std::string(colourWord(c))];
        if (counter != atHome[index(c)])
            return fail(std::string(colourWord(c)) + " house counter " + std::to_string(counter) +
                        " but " + std::to_string(atHome[index(c)]) + " pieces home");
    }
    if (op == "PlayersNotInitialized" && prev_.is_object()) {
        // Every highlighted piece may move with the roll.
        for (auto& b : st["borders"]) {
            const int s = st["steps"][b.get<std::string>()];
            // At 54 a piece has 3 steps left, so a roll of 3 may move it and a 4 may not. At 0
            // only a 6 will do, and at 57 nothing is left for a roll.
            const bool ok = (s >= 1 && kPathLength - s >= dice) || (s == 0 && dice == 6);
            if (!ok)
                return fail(b.get<std::string>() + " highlighted but cannot move " +
                            std::to_string(dice));
        }
    }
    return true;
}

// What changed since the state before: moves by the roll, captures by the rules, counters
// by one at most, the hand-over by the turn order, and win screens that stay.
bool RecordChecker::checkChange(const nlohmann::json& before, const nlohmann::json& st,
                                const std::string& op) {
    const int players = st["players"];
    const std::string turn = st["playerTurn"];
    // The roll comes from the state before, as that is the one the move spent.
    const int d = before["dice"];
    const std::string mover = st["currentPlayerName"];
    for (auto& [name, v] : st["steps"].items()) {
        const int s = v, was = before["steps"][name];
        if (s == was) continue;
        if (s > was) {
            // The size is tested first: for a shorter name the subtraction would wrap round and
            // substr() would throw.
            if (op.size() < 3 || op.substr(op.size() - 3) != "_UI")
                return fail(name + " moved outside a move command");
            // Entering takes a 6 but moves one step, so 0 to 1 is allowed apart from the rule that
            // the difference equals the roll, as in 12 to 16 on a 4.
            const bool entry = was == 0 && s == 1 && d == 6;
            if (!entry && s - was != d)
                return fail(name + " moved " + std::to_string(s - was) + " on a roll of " +
                            std::to_string(d));
            if (s == kPathLength) ++houseEntries_;
            continue;
        }
        // A fall is a capture: to the start, of an opponent, on the mover's block, not a star.
        if (s != 0) return fail(name + " went back to " + std::to_string(s));
        const std::string block = st["currentPlayer"];
        if (colourOfPiece(name) == colourOfPiece(mover))
            return fail(name + " captured by its own colour");
        if (block == "Star") return fail(name + " captured on a star square");
        // Where the piece stood is read from the state before, because a captured piece must
        // record "none" afterwards.
        if (before["recorded"][name] != block)
            return fail(name + " captured off the mover's block");
        if (st["recorded"][name] != "none")
            return fail(name + " captured but still records a block");
        ++captures_;
    }
    for (Colour c : kAllColours) {
        const std::string w(colourWord(c));
        const int now = st["inHouse"][w], then = before["inHouse"][w];
        if (now < then || now > then + 1) return fail(w + " house counter jumped");
    }
    if (op == "PlayersNotInitialized" && st["borders"].empty() && before["playerTurn"] != turn) {
        auto from = colourFromWord(before["playerTurn"].get<std::string>());
        // When the earlier side is no colour there is no next one either, and the change passes
        // only if `skipped` holds.
        auto next = from ? nextColour(seatingFor(players), *from) : std::nullopt;
        // The hand-over goes by the turn order; the standings may then skip a finished colour.
        const bool skipped = !st["winScreens"].empty() || turn == "NONE";
        if (!skipped && (!next || colourWord(*next) != turn))
            return fail("hand-over from " + before["playerTurn"].get<std::string>() + " to " +
                        turn);
    }
    // Checked one way only: new win screens may appear.
    for (auto& w : before["winScreens"])
        if (!contains(st["winScreens"], w)) return fail("a win screen went away");
    return true;
}

bool RecordChecker::add(const nlohmann::json& line) {
    ++lineNo_;
    if (!problem_.empty()) return false;
    // Frame times, inputs and sounds.
    if (line.contains("dt") || line.contains("input") || line.contains("sound")) return true;
    if (!line.contains("state") || !line.contains("op")) return fail("no op or state");
    const nlohmann::json& st = line["state"];
    const std::string op = line["op"];
    if (!st.contains("steps")) {
        // Forgetting the board here keeps the next one from being compared with a board of before
        // the scene change.
        prev_ = nullptr;
        return true;
    }
    if (!checkState(st, op)) return false;
    // A "start" state begins afresh, so it is checked alone even when a board came before it.
    if (op != "start" && prev_.is_object() && !checkChange(prev_, st, op)) return false;
    // Counts the change to completed, not the flag, which may stay true over many lines. It has to
    // run before prev_ is replaced.
    if (st["gameCompleted"] == true && !(prev_.is_object() && prev_["gameCompleted"] == true))
        ++completed_;
    prev_ = st;
    return true;
}

} // namespace ludo
