/*
 * Turns engine events into sentences by comparing the board with a remembered copy of what it
 * showed after the previous operation. Scene starts choose the board, operations drive the match's
 * news, and inputs answer W and the closing of an advert. A roll is noted at DiceRoll but its
 * outcome is spoken at PlayersNotInitialized, from the borders then showing. After an operation
 * the order is roll or move, turn changes, dialogs, and last remember(): run earlier, it would
 * wipe out the differences the others look for.
 */
#include "announcer.h"

#include "match/game_script.h"
#include "match/rules.h"
#include "menus/main_menu.h"
#include "platform/ads/ads.h"
#include "platform/engine/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "tracking/block_names.h"
#include "tracking/piece_tracker.h"

namespace ludo {

namespace {

std::string name(Colour c) {
    return std::string(capitalName(c));
}

// "Red 3": a piece as its numeral shows it on the board.
std::string pieceWords(int piece) {
    return name(pieceColour(piece)) + " " + std::to_string(pieceNumeral(piece) + 1);
}

// `rank` counts from 0; a rank past the fourth gives an empty string.
const char* ordinal(size_t rank) {
    static const char* const names[] = {"1st", "2nd", "3rd", "4th"};
    return rank < 4 ? names[rank] : "";
}

// "1", "1 and 3", "1, 2 and 4".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t k = 0; k < items.size(); ++k)
        out += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return out;
}

// The piece a move command's operation moves ("redPlayerIII_UI"), if `op` is one.
std::optional<int> movedBy(std::string_view op) {
    // Built once, since this lookup runs for operations throughout the match.
    static const std::array<std::string, kPieces> ops = [] {
        std::array<std::string, kPieces> a;
        for (int p = 0; p < kPieces; ++p)
            a[p] = pieceStem(p) + "_UI";
        return a;
    }();
    for (int p = 0; p < kPieces; ++p)
        if (op == ops[p]) return p;
    return std::nullopt;
}

} // namespace

Announcer::Announcer(runtime::Runtime& engine, Sink sink, AnnouncerWording wording)
    : engine_(engine), sink_(std::move(sink)), wording_(std::move(wording)) {
    subscriptions_.push_back(
        engine_.afterSceneStart.subscribe([this](engine::Scene& s) { sceneStarted(s); }));
    subscriptions_.push_back(
        engine_.afterOperation.subscribe([this](std::string_view op) { afterOperation(op); }));
    subscriptions_.push_back(
        engine_.onInput.subscribe([this](const runtime::Runtime::Input& in) { input(in); }));
    // A scene that is already up will not announce its start again, so it is taken over here.
    if (engine_.scene()) sceneStarted(*engine_.scene());
}

// Dropping empty sentences lets callers pass turnSentence() on unchecked, even when nobody is to
// move.
void Announcer::say(const std::string& sentence, Urgency urgency) {
    if (!sentence.empty()) sink_(sentence, urgency);
}

// Walks the dialog's tree depth first and takes the first text found outside a button as the
// message. A null dialog is not walked, so the listener gets an empty message and no buttons, the
// sign that no dialog shows.
void Announcer::dialogChanged(const engine::GameObject* dialog) {
    if (!onDialog) return;
    Dialog d;
    const auto textOn = [](const engine::GameObject& o) {
        const ui::TextLabel* t = o.get<ui::TextLabel>();
        return t ? t->text : std::string();
    };
    // Its message is the text that is on no button, its buttons are those inside it.
    const std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& o) {
        if (const ui::Button* b = o.get<ui::Button>()) {
            // A button's words are its own text, or its label beside the key cap.
            std::string label = textOn(o);
            for (const engine::GameObject* child : o.children())
                if (label.empty() && child->name() == "Label") label = textOn(*child);
            d.buttons.push_back({label, b->key, o.path()});
            // Stopping here keeps a button's label from being taken for the message.
            return;
        }
        if (d.message.empty()) d.message = textOn(o);
        for (const engine::GameObject* child : o.children())
            visit(*child);
    };
    if (dialog) visit(*dialog);
    onDialog(d);
}

void Announcer::sceneStarted(engine::Scene& scene) {
    // Must run before the flags are cleared below, as they tell whether a dialog was open.
    if (confirm_ || completed_) dialogChanged(nullptr); // it went with the old board
    game_ = scene.first<GameScript>();
    roll_.reset();
    walking_.reset();
    finishedSaid_ = 0;
    confirm_ = completed_ = false;
    if (!game_) {
        if (scene.first<MainMenuScript>())
            say("Main menu. How many players? Press 2, 3 or 4. Q to quit.");
        return;
    }
    std::vector<std::string> seated;
    for (Colour c : game_->seating->seated)
        seated.push_back(name(c));
    // Takes the new board as the starting point before speaking. If the roll button is already
    // pressable, the next operation then does not repeat the turn sentence said here.
    remember();
    if (!seated.empty())
        say(std::to_string(seated.size()) + " players: " + listed(seated) + ". " + turnSentence());
}

std::string Announcer::turnSentence() const {
    if (!game_ || !game_->side()) return {};
    return name(*game_->side()) + "'s turn. " + wording_.roll;
}

void Announcer::afterOperation(std::string_view op) {
    ads::AdService& ads = engine_.ads();
    // Said on the change from hidden to showing, and ahead of the board check, so an advert over
    // the menu is announced too.
    if (ads.interstitialShowing() && !advert_) say("Advert. Escape to close.", Urgency::Assertive);
    advert_ = ads.interstitialShowing();
    // The pointer is compared with the current scene's script before it is used: game_ may still
    // name the board of a scene that has been replaced.
    if (!game_ || engine_.scene() == nullptr || engine_.scene()->first<GameScript>() != game_)
        return;
    const GameScript& g = *game_;
    if (op == "DiceRoll") {
        // Side and step counts are copied now because the outcome is told at a later operation,
        // when the side to move may have changed.
        roll_ = Roll{g.side(), g.selectDiceNumAnimation, {}};
        if (g.side())
            for (int n = 0; n < kPiecesPerColour; ++n)
                roll_->steps[n] = g.pieces[pieceIndex(*g.side(), n)].steps;
        else // the match is decided: this roll moves nothing and nobody
            say("Rolled " + std::to_string(roll_->value) + ".");
    } else if (op == "PlayersNotInitialized") {
        sayRollOutcome();
    } else if (const std::optional<int> p = movedBy(op)) {
        sayMove(*p);
    }
    // Comes before the dialogs, so a colour's finish is heard before the final ranking.
    sayTurnChanges();
    if (g.confirmScreen->showing() && !confirm_) {
        say("Leave this match? Y for yes, N for no.", Urgency::Assertive);
        dialogChanged(g.confirmScreen);
    } else if (!g.confirmScreen->showing() && confirm_ && !engine_.loadPending()) {
        // A pending load means the match is being left, so there is nothing to go back to. If the
        // completed screen is still up under the closed question, its buttons are offered again.
        say("Back to the match.");
        dialogChanged(g.gameCompletedScreen->showing() ? g.gameCompletedScreen : nullptr);
    }
    if (g.gameCompletedScreen->showing() && !completed_) {
        std::vector<std::string> ranks;
        // Colours that have not finished follow in seating order. With Green finished first and
        // Red and Blue left, seated in that order: "1st Green, 2nd Red, 3rd Blue".
        std::vector<Colour> order = g.finishOrder;
        for (Colour c : g.seating->seated)
            if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
        for (size_t k = 0; k < order.size(); ++k)
            ranks.push_back(std::string(ordinal(k)) + " " + name(order[k]));
        std::string ranking;
        for (const std::string& r : ranks)
            ranking += (ranking.empty() ? "" : ", ") + r;
        say("Game completed: " + ranking + ". P to play again, Escape for the menu.",
            Urgency::Assertive);
        dialogChanged(g.gameCompletedScreen);
    }
    remember();
}

// Speaks for the side that rolled, not the side now to move. A showing border marks a piece that
// can move; with none showing, whyNoMove gives the reason from the step counts kept at the roll.
void Announcer::sayRollOutcome() {
    if (!roll_ || !roll_->side) return;
    const Colour c = *roll_->side;
    const std::string head = name(c) + " rolled " + std::to_string(roll_->value) + ". ";
    std::vector<std::string> movable;
    for (int n = 0; n < kPiecesPerColour; ++n)
        if (game_->pieces[pieceIndex(c, n)].border->showing())
            movable.push_back(std::to_string(n + 1));
    if (!movable.empty()) {
        say(head + (movable.size() == 1 ? "Piece " : "Pieces ") + listed(movable) + " can move.");
        return;
    }
    const NoMoveReason why = whyNoMove(game_->pathLength(c), roll_->steps, roll_->value);
    switch (why.kind) {
    case NoMoveReason::Kind::NeedSix:
        say(head + "No piece can move: needs a 6 to come out.");
        break;
    case NoMoveReason::Kind::NeedExact:
        say(head + "No piece can move: needs a " + std::to_string(why.need) +
            " to reach the house.");
        break;
    case NoMoveReason::Kind::NoneCanMove:
        say(head + "No piece can move.");
        break;
    }
}

// steps_ still holds the counts from before this operation, as remember() has not run yet. On a
// path of 57 steps, a piece going from 10 to 14 is "moved to square 14, 43 to go"; one that stays
// at 55 "needs 2 to reach the house". An unchanged piece in base or in the house gets no sentence.
void Announcer::sayMove(int p) {
    const GameScript& g = *game_;
    const int before = steps_[p], after = g.pieces[p].steps;
    const int length = g.pathLength(pieceColour(p));
    if (after == before) {
        // Refused: the roll would carry it past the house.
        if (before > 0 && before < length)
            say(pieceWords(p) + " cannot move: needs " + std::to_string(length - before) +
                " to reach the house.");
        return;
    }
    if (after >= length) {
        say(pieceWords(p) + " reached the house, " +
            std::to_string(g.colours[index(pieceColour(p))].totalInHouse) + " in the house.");
        return;
    }
    if (before == 0) {
        say(pieceWords(p) + " came out."); // on its own start square: nothing more to say
        return;
    }
    // Left set so that sayTurnChanges can tell later whether the walk stopped on a star.
    walking_ = p;
    say(pieceWords(p) + " moved to square " + std::to_string(after) + ", " +
        std::to_string(length - after) + " to go.");
}

void Announcer::sayTurnChanges() {
    const GameScript& g = *game_;
    // A walk has ended once the turn is closed after it (the roll button back on): where
    // did it stop?
    if (walking_ && g.DiceRollButton->interactable) {
        if (PieceTracker::colName[*walking_] == kSafeSquare)
            say(pieceWords(*walking_) + " is safe on a star.");
        walking_.reset();
    }
    // A piece that had steps and now has none was sent back, and the last mover is named as its
    // captor.
    for (int p = 0; p < kPieces; ++p)
        if (steps_[p] > 0 && g.pieces[p].steps == 0 && g.mover())
            say(pieceWords(*g.mover()) + " captured " + pieceWords(p) + "; " + pieceWords(p) +
                " goes back to base.");
    // finishedSaid_ is both the next entry to say and its rank, so a finish is told once: entry 0
    // is "1st".
    for (; finishedSaid_ < g.finishOrder.size(); ++finishedSaid_)
        say(name(g.finishOrder[finishedSaid_]) + " finished, " + ordinal(finishedSaid_) + ".");
    // Speaks when the button turns pressable, not while it stays so. The same side as in the last
    // roll means another go; a new board has no roll yet and gets the plain turn sentence.
    const bool ready = g.DiceRollButton->pressable();
    if (ready && !rollReady_ && g.side()) {
        if (roll_ && roll_->side == g.side())
            say(name(*g.side()) + " rolls again.");
        else
            say(turnSentence());
    }
}

// Needs a board: both callers check game_ first. advert_ is not kept here, because it is also
// tracked on the menu.
void Announcer::remember() {
    const GameScript& g = *game_;
    for (int p = 0; p < kPieces; ++p)
        steps_[p] = g.pieces[p].steps;
    rollReady_ = g.DiceRollButton->pressable();
    confirm_ = g.confirmScreen->showing();
    completed_ = g.gameCompletedScreen->showing();
}

void Announcer::input(const runtime::Runtime::Input& in) {
    if (in.kind == runtime::Runtime::Input::Key && in.text == "w") say(wherePieces());
    if (in.kind == runtime::Runtime::Input::CloseAd && advert_) {
        // Cleared at once, without waiting for an operation, so a second close input says nothing.
        advert_ = false;
        // Where the advert was said, then the match's own news again: whose roll it is.
        say("Advert closed.", Urgency::Assertive);
        if (game_ && rollReady_) say(turnSentence());
    }
}

// Reads the live board rather than the remembered copy. On a path of 57 steps, piece 2 at 12 gives
// "2 on square 12, 45 to go".
std::string Announcer::wherePieces() const {
    if (!game_ || engine_.scene() == nullptr || engine_.scene()->first<GameScript>() != game_)
        return "No match on: this is the menu.";
    const GameScript& g = *game_;
    if (!g.side()) return "The match is over.";
    const Colour c = *g.side();
    const int length = g.pathLength(c);
    std::vector<std::string> where;
    for (int n = 0; n < kPiecesPerColour; ++n) {
        const int s = g.pieces[pieceIndex(c, n)].steps;
        const std::string k = std::to_string(n + 1);
        where.push_back(s == 0        ? k + " in base"
                        : s >= length ? k + " in the house"
                                      : k + " on square " + std::to_string(s) + ", " +
                                            std::to_string(length - s) + " to go");
    }
    std::string out = name(c) + " pieces: ";
    // Joined with semicolons because an entry can hold a comma itself.
    for (size_t k = 0; k < where.size(); ++k)
        out += (k == 0 ? "" : "; ") + where[k];
    return out + ".";
}

} // namespace ludo
