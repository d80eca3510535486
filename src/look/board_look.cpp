#include "board_look.h"

#include "match/game_script.h"
#include "match/rules.h"
#include "platform/engine/sprite.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "tracking/block_names.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ludo {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Applies one hint to everything an object draws.
void hintAll(engine::GameObject& o, engine::DrawHint h) {
    for (engine::Sprite* s : o.getAll<engine::Sprite>())
        s->hint = h;
    for (ui::TextLabel* t : o.getAll<ui::TextLabel>())
        t->hint = h;
}

// Draws an object's sprites and labels at `world` instead of where it stands.
void drawAt(engine::GameObject& o, engine::Vec2 world) {
    const engine::Vec3 p = o.position();
    hintAll(o, {{world.x - p.x, world.y - p.y}, 1, 1});
}

void setText(engine::GameObject* o, const std::string& text) {
    if (!o) return;
    if (ui::TextLabel* t = o->get<ui::TextLabel>()) t->text = text;
}

const char* ordinal(size_t rank) {
    static const char* const names[] = {"1st", "2nd", "3rd", "4th"};
    return rank < 4 ? names[rank] : "";
}

// Why the side's turn passed, short enough for one line under the board.
std::string stuckNote(Colour c, const NoMoveReason& why, int dice) {
    const std::string side(colourWord(c));
    switch (why.kind) {
    case NoMoveReason::Kind::NeedSix:
        return side + " needs a 6 to come out";
    case NoMoveReason::Kind::NeedExact:
        return side + " needs exactly " + std::to_string(why.need) + " to reach the house";
    case NoMoveReason::Kind::NoneCanMove:
        break;
    }
    return side + ": no piece can move " + std::to_string(dice);
}

float smoothstep(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Where the k-th of n pieces on one square is drawn: a small grid around the square's
// centre, rows filled left to right, a short last row centred.
struct Slot {
    engine::Vec2 offset;
    float spacing;
};
Slot fanSlot(int k, int n, float cell) {
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    const int rows = (n + cols - 1) / cols;
    // A little wider than the square: big enough to read, spilling a hair onto neighbours.
    const float spacing = 1.4f * cell / static_cast<float>(cols);
    const int row = k / cols, col = k % cols;
    const int inRow = row == rows - 1 ? n - row * cols : cols;
    const float x = (static_cast<float>(col) - 0.5f * static_cast<float>(inRow - 1)) * spacing;
    const float y = (0.5f * static_cast<float>(rows - 1) - static_cast<float>(row)) * spacing;
    return {{x, y}, spacing};
}

} // namespace

BoardLook::BoardLook() {
    field("game", &game);
    field("tumble", &tumble);
    field("invite", &invite);
    field("lastRoll", &lastRoll);
    field("turnNote", &turnNote);
    field("placeLabels", &placeLabels);
    field("houseCounts", &houseCounts);
    field("standings", &standings);
    field("bursts", &bursts);
    field("faceBars", &faceBars);
    field("faceCounts", &faceCounts);
}

std::string BoardLook::validate() const {
    if (!game->get<GameScript>()) return "BoardLook: 'game' carries no GameScript";
    if (placeLabels.size() != kColours || houseCounts.size() != kColours)
        return "BoardLook needs four place labels and four house counts (red, green, blue, "
               "yellow)";
    for (const auto* list : {&placeLabels, &houseCounts, &standings})
        for (const engine::GameObject* o : *list)
            if (!o->get<ui::TextLabel>()) return "BoardLook: '" + o->path() + "' has no text";
    if (bursts.size() != kColours) return "BoardLook needs four bursts (red, green, blue, yellow)";
    if (faceBars.size() != 6 || faceCounts.size() != 6)
        return "BoardLook needs six face bars and six face counts";
    for (const engine::GameObject* o : faceBars)
        if (!o->get<engine::Sprite>()) return "BoardLook: '" + o->path() + "' has no sprite";
    for (const engine::GameObject* o : faceCounts)
        if (!o->get<ui::TextLabel>()) return "BoardLook: '" + o->path() + "' has no text";
    if (!tumble->get<engine::Sprite>() || !lastRoll->get<engine::Sprite>())
        return "BoardLook: the tumbling die and the last roll need a sprite";
    return {};
}

void BoardLook::start() {
    game_ = game->get<GameScript>();
    const auto& path = game_->colours[index(Colour::Red)].movementBlocks;
    if (path.size() >= 2) {
        const engine::Vec3 d = path[1]->position() - path[0]->position();
        if (d.length() > 0) cell_ = d.length();
    }
    for (int i = 0; i < kPieces; ++i)
        sprites_[i] = {game_->pieces[i].object->get<engine::Sprite>(),
                       game_->pieces[i].border->get<engine::Sprite>()};
    for (const ColourState& c : game_->colours)
        for (engine::GameObject* b : c.movementBlocks)
            if (engine::Sprite* star = b->get<engine::Sprite>();
                star && b->name() == kSafeSquare &&
                std::find(stars_.begin(), stars_.end(), star) == stars_.end())
                stars_.push_back(star);
    for (engine::GameObject* f : game_->diceFaces)
        diceSprites_.push_back(f->get<engine::Sprite>());
    diceSprites_.push_back(game_->diceRoll->get<engine::Sprite>());
    for (int c = 0; c < kColours; ++c)
        for (engine::GameObject* spark : bursts[c]->children())
            if (engine::Sprite* sprite = spark->get<engine::Sprite>()) sparks_[c].push_back(sprite);
    barHigh_ = faceBars[0]->get<engine::Sprite>()->size.y;
    noteFaces();
    engine().addObserver(*this);
    refresh(engine().time());
}

void BoardLook::afterOperation(std::string_view op) {
    if (!game_) return;
    const double now = engine().time();
    if (op == "DiceRoll") noteRoll(now);
    if (op == "PlayersNotInitialized" && rollSide_ >= 0) {
        // A hand-over leaves none of the side's borders up: it had no move with that roll.
        bool any = false;
        for (int n = 0; n < kPiecesPerColour; ++n)
            any = any || game_->pieces[rollSide_ * kPiecesPerColour + n].border->showing();
        if (!any) {
            stuckSide_ = rollSide_;
            const Colour c = static_cast<Colour>(rollSide_);
            std::array<int, kPiecesPerColour> steps{};
            for (int n = 0; n < kPiecesPerColour; ++n)
                steps[n] = game_->pieces[pieceIndex(c, n)].steps;
            const std::string note =
                stuckNote(c, whyNoMove(game_->pathLength(c), steps, rollValue_), rollValue_);
            setText(turnNote, note);
            // The pill fits its line: bold characters are about two thirds of the glyph height
            // wide.
            engine::Sprite* pill = turnNote->get<engine::Sprite>();
            const ui::TextLabel* line = turnNote->get<ui::TextLabel>();
            if (pill && line)
                pill->size.x =
                    0.66f * line->size * static_cast<float>(note.size()) + 1.4f * line->size;
        }
    }
    refresh(now);
}

void BoardLook::beforeDraw(double now) {
    if (game_) refresh(now);
}

double BoardLook::busyUntil() const {
    double until = rollAt_ + kTumbleSeconds;
    for (double at : burstAt_)
        if (at >= 0) until = std::max(until, at + kBurstSeconds);
    for (const Homeward& h : homeward_)
        until = std::max(until, h.start + kHomewardSeconds);
    return until;
}

void BoardLook::noteRoll(double now) {
    ++rolls_;
    rollAt_ = now;
    rollValue_ = game_->selectDiceNumAnimation;
    const auto side = colourFromWord(game_->playerTurn);
    rollSide_ = side ? index(*side) : -1;
    stuckSide_ = -1;
    if (rollValue_ >= 1 && rollValue_ <= 6) noteFaces();
}

const std::array<int, 6>& BoardLook::faces() const {
    return game_->faces;
}

void BoardLook::noteFaces() {
    const std::array<int, 6>& faces = game_->faces;
    const int most = std::max(1, *std::max_element(faces.begin(), faces.end()));
    for (size_t k = 0; k < faces.size(); ++k) {
        // Bars grow up from a common bottom: the tallest is the face that came up most.
        engine::Sprite& bar = *faceBars[k]->get<engine::Sprite>();
        const float high = barHigh_ * static_cast<float>(faces[k]) / static_cast<float>(most);
        bar.size.y = high;
        bar.hint = {{0, 0.5f * (high - barHigh_)}, 1, faces[k] > 0 ? 1.f : 0.f};
        setText(faceCounts[k], std::to_string(faces[k]));
    }
}

void BoardLook::refresh(double now) {
    noteStandings(now);
    layPieces(now);
    drawDice(now);
    drawBursts(now);
}

void BoardLook::noteStandings(double now) {
    auto seated = [&](Colour c) { return isSeated(*game_->seating, c); };
    for (Colour c : kAllColours) {
        const ColourState& s = game_->colours[index(c)];
        // The labels of colours nobody plays stay, dimmed.
        s.rankText->hint.fade = seated(c) ? 1.f : 0.35f;
        int inHouse = 0;
        for (int n = 0; n < kPiecesPerColour; ++n)
            if (game_->pathLength(c) > 0 &&
                game_->pieces[pieceIndex(c, n)].steps >= game_->pathLength(c))
                ++inHouse;
        if (!seated(c)) inHouse = 0;
        // Written when it changes: this runs after every operation of the match.
        if (inHouse != houseShown_[index(c)]) {
            houseShown_[index(c)] = inHouse;
            setText(houseCounts[index(c)],
                    inHouse > 0 ? std::to_string(inHouse) + " in house" : "");
        }
    }
    const std::vector<Colour>& order = game_->finishOrder;
    for (; ranked_ < order.size(); ++ranked_) {
        setText(placeLabels[index(order[ranked_])], ordinal(ranked_));
        burstAt_[index(order[ranked_])] = now;
    }
    if (standings.empty() || order.size() == standingsFor_) return;
    standingsFor_ = order.size();
    // The finishing order, then whoever is left.
    std::vector<std::string> entries;
    entries.reserve(kColours);
    for (Colour c : order)
        entries.push_back(std::string(ordinal(entries.size())) + " " + std::string(colourWord(c)));
    for (Colour c : game_->seating->seated)
        if (std::find(order.begin(), order.end(), c) == order.end())
            entries.push_back(std::string(ordinal(entries.size())) + " " +
                              std::string(colourWord(c)));
    const size_t perLine = (entries.size() + standings.size() - 1) / standings.size();
    for (size_t line = 0; line < standings.size(); ++line) {
        std::string text;
        for (size_t k = line * perLine; k < std::min(entries.size(), (line + 1) * perLine); ++k)
            text += (text.empty() ? "" : "     ") + entries[k];
        setText(standings[line], text);
    }
}

// The pieces at rest by spot, each spot's in piece order: a run of n is fanned out, and
// their buttons narrowed to their slots. A star under a fan is drawn small over it, between
// the pieces: the square stays a safe one to see.
void BoardLook::fanOut(const std::array<engine::Vec3, kPieces>& pos,
                       const std::array<bool, kPieces>& walking,
                       std::array<engine::DrawHint, kPieces>& drawn,
                       std::array<float, kPieces>& touch) {
    std::array<std::pair<long, long>, kPieces> spot{};
    for (int i = 0; i < kPieces; ++i)
        spot[i] = {std::lround(pos[i].x * 2), std::lround(pos[i].y * 2)};
    for (engine::Sprite* star : stars_)
        star->hint = {};
    std::array<int, kPieces> still{};
    int stillCount = 0;
    for (int i = 0; i < kPieces; ++i)
        if (!walking[i]) still[stillCount++] = i;
    std::sort(still.begin(), still.begin() + stillCount,
              [&](int a, int b) { return spot[a] != spot[b] ? spot[a] < spot[b] : a < b; });
    for (int first = 0, end = 0; first < stillCount; first = end) {
        while (end < stillCount && spot[still[end]] == spot[still[first]])
            ++end;
        const int n = end - first;
        if (n < 2) continue;
        const engine::Vec3 at = pos[still[first]];
        for (engine::Sprite* star : stars_)
            if ((star->owner().position() - at).length() < 0.25f * cell_)
                star->hint = {{}, kFannedStarScale, 1, 0, kFannedStarRaise};
        for (int k = 0; k < n; ++k) {
            const int i = still[first + k];
            const Slot s = fanSlot(k, n, cell_);
            const engine::Sprite* token = sprites_[i].token;
            const float size = token && token->size.x > 0 ? token->size.x : cell_;
            drawn[i] = {s.offset, std::min(1.f, 0.98f * s.spacing / size), 1};
            const ui::Button* b = game_->pieces[i].button;
            touch[i] = b->size.x > 0 ? s.spacing / b->size.x : 1;
        }
    }
}

void BoardLook::layPieces(double now) {
    std::array<engine::Vec3, kPieces> pos{};
    for (int i = 0; i < kPieces; ++i)
        pos[i] = game_->pieces[i].object->position();
    // A piece back at its start all at once was captured: it is drawn travelling home.
    if (seen_)
        for (int i = 0; i < kPieces; ++i)
            if (game_->pieces[i].steps == 0 && pos[i] == game_->pieces[i].startPos &&
                (pos[i] - lastPos_[i]).length() > 1)
                homeward_[i] = {lastPos_[i], now};
    bool homewardNow = false;
    for (const Homeward& h : homeward_)
        homewardNow = homewardNow || (h.start >= 0 && now < h.start + kHomewardSeconds);
    // Nothing moved since a refresh that found everything at rest: the hints stand.
    if (seen_ && settled_ && !homewardNow && pos == lastPos_) return;
    // Pieces that stand still on one spot share it; a walking one is alone wherever it is.
    std::array<bool, kPieces> walking{};
    for (int i = 0; i < kPieces; ++i)
        walking[i] = seen_ && pos[i] != lastPos_[i] && game_->pieces[i].steps > 0;
    std::array<engine::DrawHint, kPieces> drawn{};
    std::array<float, kPieces> touch{};
    touch.fill(1);
    fanOut(pos, walking, drawn, touch);
    // The mover stays on top while its victims lift off its square.
    const std::optional<int> mover = game_->mover();
    for (int i = 0; i < kPieces; ++i) {
        const PieceState& p = game_->pieces[i];
        const Homeward& h = homeward_[i];
        if (walking[i] || (homewardNow && mover == i)) drawn[i].raise = kMovingRaise;
        if (h.start >= 0 && now < h.start + kHomewardSeconds) {
            const float t = static_cast<float>((now - h.start) / kHomewardSeconds);
            const float e = smoothstep(t);
            const engine::Vec3 at = h.from + (pos[i] - h.from) * e;
            drawn[i] = {{at.x - pos[i].x, at.y - pos[i].y + 0.6f * cell_ * std::sin(kPi * t)},
                        1,
                        1,
                        0,
                        kHomewardRaise};
        } else if (walking[i]) {
            // A hop per square: up between two squares, down on each one.
            float nearest = cell_;
            for (const engine::GameObject* b : game_->colours[index(pieceColour(i))].movementBlocks)
                nearest = std::min(nearest, (b->position() - pos[i]).length());
            const float up = std::sin(0.5f * kPi * std::min(nearest / (0.5f * cell_), 1.f));
            drawn[i] = {{0, 0.22f * cell_ * up}, 1 + 0.18f * up, 1, 0, kMovingRaise};
        }
        if (engine::Sprite* s = sprites_[i].token) s->hint = drawn[i];
        if (engine::Sprite* s = sprites_[i].border) s->hint = drawn[i];
        p.button->hint = {drawn[i].offset, touch[i], 1};
    }
    settled_ = !homewardNow && std::find(walking.begin(), walking.end(), true) == walking.end();
    lastPos_ = pos;
    seen_ = true;
}

void BoardLook::drawDice(double now) {
    bool faceUp = false;
    for (const engine::GameObject* f : game_->diceFaces)
        faceUp = faceUp || f->showing();
    const bool tumbling =
        faceUp && rollAt_ >= 0 && now >= rollAt_ && now < rollAt_ + kTumbleSeconds;

    // The tumble is drawn over the dice, the faces stay as the roll set them.
    const float hidden = tumbling ? 0.f : 1.f;
    for (engine::Sprite* s : diceSprites_)
        if (s) s->hint.fade = hidden;
    tumble->setActive(tumbling);
    if (tumbling) {
        const float p = static_cast<float>((now - rollAt_) / kTumbleSeconds);
        // Nine faces, turning slower towards the end; the last one is the roll.
        constexpr int kTurns = 9;
        const int turn = std::min(kTurns - 1, static_cast<int>(kTurns * (1 - (1 - p) * (1 - p))));
        int pips = rollValue_;
        if (turn < kTurns - 1) {
            const uint64_t h = (rolls_ * 0x9e3779b97f4a7c15ULL + static_cast<uint64_t>(turn)) *
                               0xbf58476d1ce4e5b9ULL;
            pips = 1 + (rollValue_ + static_cast<int>((h >> 33) % 5)) % 6; // never the roll
        }
        tumble->get<engine::Sprite>()->pips = pips;
        const float fall = 1 - p;
        // Turned in steps of 7.5 degrees: a handful of textures, not one per frame.
        const float angle = 0.7f * kPi * std::sin(3 * kPi * p) * fall;
        const float step = kPi / 24;
        hintAll(*tumble, {{0.12f * cell_ * std::sin(4 * kPi * p) * fall,
                           0.5f * cell_ * std::fabs(std::sin(2.5f * kPi * p)) * fall},
                          1 + 0.12f * std::sin(5 * kPi * p) * fall,
                          1,
                          std::round(angle / step) * step});
    }

    // The last roll stays beside the side that made it until the next roll.
    const bool showLast = !faceUp && rollValue_ > 0 && rollSide_ >= 0;
    lastRoll->setActive(showLast);
    if (showLast) {
        const engine::Vec3 spot = game_->colours[rollSide_].diceRollPos->position();
        lastRoll->get<engine::Sprite>()->pips = rollValue_;
        drawAt(*lastRoll, {spot.x + std::copysign(1.9f * cell_, spot.x), spot.y});
    }

    turnNote->setActive(stuckSide_ >= 0 && !faceUp);
    if (stuckSide_ >= 0) {
        const engine::Vec3 spot = game_->colours[stuckSide_].diceRollPos->position();
        // On the board's edge, clear of the dice spots' rings.
        drawAt(*turnNote, {0, std::copysign(std::fabs(spot.y) - 1.3f * cell_, spot.y)});
    }

    // A still ring on the dice while it waits for the side to move to tap it.
    invite->setActive(!faceUp && game_->DiceRollButton->pressable() &&
                      colourFromWord(game_->playerTurn).has_value());
}

void BoardLook::drawBursts(double now) {
    for (int c = 0; c < kColours; ++c) {
        const double at = burstAt_[c];
        const bool on = at >= 0 && now >= at && now < at + kBurstSeconds;
        bursts[c]->setActive(on);
        if (!on) continue;
        const float t = static_cast<float>((now - at) / kBurstSeconds);
        const auto n = static_cast<float>(sparks_[c].size());
        for (size_t k = 0; k < sparks_[c].size(); ++k) {
            // Each spark its own direction and reach, the same at every finish: out fast, slowing,
            // falling a little, and fading over the last third.
            const uint32_t h = static_cast<uint32_t>(k + 1) * 2654435761u;
            const float jitter = static_cast<float>((h >> 8) & 0xff) / 255.f;
            const float angle = 2 * kPi * (static_cast<float>(k) + 0.6f * jitter) / n;
            const float reach =
                (3.2f + 1.6f * static_cast<float>((h >> 16) & 0xff) / 255.f) * cell_;
            const float out = reach * (1 - (1 - t) * (1 - t));
            const float fall = 1.5f * cell_ * t * t;
            sparks_[c][k]->hint = {{out * std::cos(angle), out * std::sin(angle) - fall},
                                   1.2f - 0.5f * t,
                                   t < 0.66f ? 1.f : (1 - t) / 0.34f};
        }
    }
}

} // namespace ludo
