// Announcing finished colours, skipping them, and ending the match.
#include "game_script.h"
#include "menus/main_menu.h"
#include "platform/engine/engine.h"
#include "presentation/sound_manager.h"

#include <functional>

namespace ludo {

namespace {
using C = Colour;
constexpr unsigned bit(C c) {
    return 1u << index(c);
}
// Joins colours into one mask, so the order in which a rule lists them does not matter and a
// repeated colour counts once. An empty list gives 0.
constexpr unsigned set(std::initializer_list<C> cs) {
    unsigned m = 0;
    for (C c : cs)
        m |= bit(c);
    return m;
}

// One row of the tables below. The sets in `finished` and the colours in `turns` are conditions
// and must both hold; the remaining fields are the effects, carried out by standingsPhase.
struct WinRule {
    unsigned finished;         // exactly these seated colours have finished
    std::vector<C> turns;      // the rule applies only on these turns; empty: any turn
    std::vector<C> soundOrder; // a win sound for each of these screens not yet showing
    std::vector<C> screens;    // shown in this order
    const char* line;          // diagnostic line, or nullptr
    bool ends;                 // game-ending: playerTurn becomes "NONE"
    std::function<std::string(const std::string&)> after; // new playerTurn from the old
};

// For rules whose next side is the same whoever is moving. The old word is ignored, and c is
// captured by value so the function outlives this call.
std::function<std::string(const std::string&)> to(C c) {
    return [c](const std::string&) { return std::string(colourWord(c)); };
}
// For a finished pair that sit opposite each other, where the next open colour depends on who is
// moving. With blue and yellow finished, blue's turn goes to green and yellow's turn goes to red.
// Any word other than a's selects toB, so the rule's `turns` must list just a and b.
std::function<std::string(const std::string&)> byTurn(C a, C toA, C b, C toB) {
    return [=](const std::string& turn) {
        (void)b; // the rule applies only on a's or b's turn
        return std::string(colourWord(turn == colourWord(a) ? toA : toB));
    };
}
const auto none = [](const std::string&) { return std::string("NONE"); };

// The successors follow the clockwise order red, blue, green, yellow and step over finished
// colours. Red and blue are neighbours, so both hand on to green: from red, blue is skipped. Three
// finished colours leave one still playing, so those rows end the match and have no turn
// condition. A change to the turn order has to be repeated in each row's successor.
const std::vector<WinRule>& fourPlayerRules() {
    static const std::vector<WinRule> rules = {
        {set({C::Red}), {C::Red}, {C::Red}, {C::Red}, "Red Player WON", false, to(C::Blue)},
        {set({C::Blue}), {C::Blue}, {C::Blue}, {C::Blue}, "Blue Player WON", false, to(C::Green)},
        {set({C::Green}),
         {C::Green},
         {C::Green},
         {C::Green},
         "Green Player WON",
         false,
         to(C::Yellow)},
        {set({C::Yellow}),
         {C::Yellow},
         {C::Yellow},
         {C::Yellow},
         "Yellow Player WON",
         false,
         to(C::Red)},
        {set({C::Red, C::Blue}),
         {C::Red, C::Blue},
         {C::Red, C::Blue},
         {C::Red, C::Blue},
         "RED & BLUE - ALREADY WON",
         false,
         to(C::Green)},
        {set({C::Green, C::Blue}),
         {C::Green, C::Blue},
         {C::Blue, C::Green},
         {C::Blue, C::Green},
         "GREEN & BLUE - ALREADY WON",
         false,
         to(C::Yellow)},
        {set({C::Green, C::Yellow}),
         {C::Green, C::Yellow},
         {C::Green, C::Yellow},
         {C::Green, C::Yellow},
         "GREEN & YELLOW - ALREADY WON",
         false,
         to(C::Red)},
        {set({C::Red, C::Yellow}),
         {C::Red, C::Yellow},
         {C::Red, C::Yellow},
         {C::Red, C::Yellow},
         "YELLOW & RED - ALREADY WON",
         false,
         to(C::Blue)},
        {set({C::Blue, C::Yellow}),
         {C::Blue, C::Yellow},
         {C::Yellow, C::Blue},
         {C::Yellow, C::Blue},
         "BLUE & YELLOW - ALREADY WON",
         false,
         byTurn(C::Blue, C::Green, C::Yellow, C::Red)},
        {set({C::Red, C::Green}),
         {C::Red, C::Green},
         {C::Red, C::Green},
         {C::Red, C::Green},
         "RED & GREEN - ALREADY WON",
         false,
         byTurn(C::Red, C::Blue, C::Green, C::Yellow)},
        {set({C::Red, C::Green, C::Blue}),
         {},
         {C::Red, C::Green, C::Blue},
         {C::Red, C::Green, C::Blue},
         nullptr,
         true,
         none},
        {set({C::Red, C::Green, C::Yellow}),
         {},
         {C::Red, C::Green, C::Yellow},
         {C::Red, C::Green, C::Yellow},
         nullptr,
         true,
         none},
        {set({C::Green, C::Blue, C::Yellow}),
         {},
         {C::Blue, C::Green, C::Yellow},
         {C::Blue, C::Green, C::Yellow},
         nullptr,
         true,
         none},
        {set({C::Red, C::Blue, C::Yellow}),
         {},
         {C::Blue, C::Red, C::Yellow},
         {C::Blue, C::Red, C::Yellow},
         nullptr,
         true,
         none},
    };
    return rules;
}

// Without green the order is red, blue, yellow, so blue hands on to yellow here, not to green as
// with four players. The second colour to finish ends the match on any turn.
const std::vector<WinRule>& threePlayerRules() {
    static const std::vector<WinRule> rules = {
        {set({C::Red}), {C::Red}, {C::Red}, {C::Red}, "Red Player WON", false, to(C::Blue)},
        {set({C::Blue}), {C::Blue}, {C::Blue}, {C::Blue}, "Blue Player WON", false, to(C::Yellow)},
        {set({C::Yellow}),
         {C::Yellow},
         {C::Yellow},
         {C::Yellow},
         "Yellow Player WON",
         false,
         to(C::Red)},
        {set({C::Blue, C::Yellow}),
         {},
         {C::Blue, C::Yellow},
         {C::Yellow, C::Blue},
         "GAME ENDED",
         true,
         none},
        {set({C::Red, C::Blue}),
         {},
         {C::Red, C::Blue},
         {C::Red, C::Blue},
         "GAME ENDED",
         true,
         none},
        {set({C::Red, C::Yellow}),
         {},
         {C::Yellow, C::Red},
         {C::Red, C::Yellow},
         "GAME ENDED",
         true,
         none},
    };
    return rules;
}
} // namespace

// Counts the finished colours, looks for the rule that fits them and the current turn, then plays,
// shows, logs and moves the turn on. A finished colour's rule fits again each time the turn
// reaches it, which is how it goes on being skipped after its win was announced.
void GameScript::standingsPhase() {
    const int players = MainMenuScript::howManyPlayers;
    auto finished = [this](C c) { return colour(c).totalInHouse > 3; };

    if (players == 2) {
        // Either colour finishing ends the match at once, with the win sound every time.
        for (C c : {C::Red, C::Green}) {
            // Each colour is judged on its own and the loop does not stop at the first, so both
            // screens would show if both had finished.
            if (!finished(c)) continue;
            audio::play(SoundManagerScript::winAudioSource);
            colour(c).screen->setActive(true);
            startRoutine("GameCompletedRoutine");
            playerTurn = "NONE";
        }
        return;
    }
    const std::vector<WinRule>* rules = players == 4   ? &fourPlayerRules()
                                        : players == 3 ? &threePlayerRules()
                                                       : nullptr;
    // A count other than 2, 3 or 4 has no table, and the standings change nothing.
    if (!rules) return;
    unsigned done = 0;
    for (C c : seatedColours(players))
        if (finished(c)) done |= bit(c);

    for (const WinRule& rule : *rules) {
        // Equality, not inclusion: once red and blue have both finished, the rule for red alone no
        // longer fits.
        if (rule.finished != done) continue;
        bool onTurn = rule.turns.empty();
        for (C t : rule.turns)
            onTurn = onTurn || playerTurn == colourWord(t);
        // With only red finished and green to move, nothing applies and green plays on.
        if (!onTurn) continue;

        // The sounds come before the screens are shown, because the loop asks which are still
        // hidden. If red won earlier and blue finishes now, only blue's screen sounds; when the
        // pair's rule fits again later, both are showing and it stays silent.
        for (C c : rule.soundOrder)
            if (!colour(c).screen->showing()) audio::play(SoundManagerScript::winAudioSource);
        for (C c : rule.screens)
            colour(c).screen->setActive(true);
        if (rule.ends) startRoutine("GameCompletedRoutine");
        if (rule.line) engine().log().info(rule.line);
        playerTurn = rule.after(playerTurn);
        return; // each rule names an exact set, so at most one applies
    }
}

// standingsPhase launches this by its name as a string, in the two-player branch and in the rule
// loop, so a rename must reach both places.
void GameScript::GameCompletedRoutine() {
    gameCompletedScreen->setActive(true);
}

} // namespace ludo
