/*
 * Squeezes a Ludo match into a short text code and plays it back. DecisionLog watches the finished
 * operations and keeps just those the game could not have made by itself, each with the count of
 * operations before it. LiveShare feeds it from a running game and shareCodeOf from a parsed
 * record. encodeShareCode and decodeShareCode turn the result into checked text and back.
 * DecisionSource then drives the loop from a code, making the forced presses itself, so its idea
 * of a forced press must agree with DecisionLog::add.
 */
#include "share_code.h"

#include "match/game_script.h"
#include "platform/ads/ads.h"
#include "platform/engine/scene.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "stepper.h"

#include <algorithm>
#include <array>

namespace ludo {

// The position in this table is the number written into codes, so reordering or inserting names
// changes what existing codes mean.
const char* const kDecisionOps[26] = {
    "two_player",         "three_player",      "four_player",      "quit",
    "DiceRoll",           "ExitMethod",        "yesMethod",        "noMethod",
    "yesGameCompleted",   "noGameCompleted",   "redPlayerI_UI",    "redPlayerII_UI",
    "redPlayerIII_UI",    "redPlayerIV_UI",    "greenPlayerI_UI",  "greenPlayerII_UI",
    "greenPlayerIII_UI",  "greenPlayerIV_UI",  "bluePlayerI_UI",   "bluePlayerII_UI",
    "bluePlayerIII_UI",   "bluePlayerIV_UI",   "yellowPlayerI_UI", "yellowPlayerII_UI",
    "yellowPlayerIII_UI", "yellowPlayerIV_UI",
};

namespace {

// Indexes into kDecisionOps: the dice entry, and the first of the piece entries, which run to the
// table's end.
constexpr int kDiceRoll = 4;
constexpr int kFirstPiece = 10;
// Left out of the counts both when logging and when playing back, so an advert becoming ready does
// not shift the decisions after it.
constexpr const char* kAdNotification = "onInterstitialAdReadyEvent";
// A code longer than this is no code of a match anybody played.
constexpr size_t kMaxCodeChars = 64 * 1024;
// Game time a due decision may wait for its button before the code is given up on: a
// code that fits finds it within a few frames (a scene load, an advert closed).
constexpr double kStallSeconds = 30;

int decisionOp(std::string_view op) {
    for (int i = 0; i < kEndOfMatch; ++i)
        if (op == kDecisionOps[i]) return i;
    return -1;
}

// 32-bit FNV-1a over the first n bytes; the multiplication is meant to wrap. The decoder passes an
// n that stops short of the stored check.
uint32_t fnv1a(const std::vector<uint8_t>& bytes, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ bytes[i]) * 16777619u;
    return h;
}

// Seven bits a byte, lowest first, with the high bit set on each byte but the last: 300 becomes AC
// 02. Zero still takes one byte.
void putVarint(std::vector<uint8_t>& out, uint64_t v) {
    for (; v >= 0x80; v >>= 7)
        out.push_back(static_cast<uint8_t>(v | 0x80));
    out.push_back(static_cast<uint8_t>(v));
}

// A character's position is its six-bit value. sextet searches 64 characters, not the terminating
// null, so a null byte in the text is refused too.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char c) {
    const char* p = std::find(kAlphabet, kAlphabet + 64, c);
    return p == kAlphabet + 64 ? -1 : static_cast<int>(p - kAlphabet);
}

// The pressable button bound to `op` in the current scene.
ui::Button* buttonFor(runtime::Runtime& e, std::string_view op) {
    if (!e.scene()) return nullptr;
    for (ui::Button* b : e.scene()->each<ui::Button>())
        if (b->operation == op && b->pressable()) return b;
    return nullptr;
}

} // namespace

void DecisionLog::add(std::string_view op, size_t movableAfter, bool sideToMoveAfter) {
    if (op == "start" || op == kAdNotification) return;
    const int d = decisionOp(op);
    // Judged by the state before this operation: a roll while a side is to move, or a piece
    // pressed when it was the single movable one, needs no choice. For example, a forced roll
    // raises count_ to 1; if two pieces can then move, pressing redPlayerI_UI is stored as {1,
    // 10}.
    const bool automatic = (d == kDiceRoll && sideToMove_) || (d >= kFirstPiece && movable_ == 1);
    if (d >= 0 && !automatic) {
        decisions_.push_back({count_, d});
        count_ = 0;
    } else {
        ++count_;
    }
    // The state after this operation is the state before the next, so it is replaced only once the
    // test above has used it.
    movable_ = movableAfter;
    sideToMove_ = sideToMoveAfter;
}

// The closing marker carries the operations since the last decision, so playback knows how far to
// run on. It goes into the copy, so the log can keep growing and be asked again.
ShareCode DecisionLog::code(uint64_t seed, bool ads) const {
    ShareCode code{seed, ads, decisions_};
    code.decisions.push_back({count_, kEndOfMatch});
    return code;
}

// The callback keeps `this` and a reference to `e`, so neither may move or go away while
// subscribed. Without a GameScript in the scene, it logs no movable pieces and no side to move.
LiveShare::LiveShare(runtime::Runtime& e, uint64_t seed, bool ads)
    : seed_(seed), ads_(ads),
      listening_(e.afterOperation.subscribe([this, &e](std::string_view op) {
          size_t movable = 0;
          GameScript* g = e.scene() ? e.scene()->first<GameScript>() : nullptr;
          if (g)
              for (const PieceState& p : g->pieces)
                  movable += p.button->interactable && p.button->enabled;
          log_.add(op, movable, g && g->playerTurn != "NONE");
      })) {
}

std::string LiveShare::code() const {
    return encodeShareCode(log_.code(seed_, ads_));
}

ShareCode shareCodeOf(const ParsedRecord& record) {
    DecisionLog log;
    for (const std::string& l : record.lines) {
        // A cheap text test that spares parsing the lines without an operation.
        if (l.find("\"op\":") == std::string::npos) continue;
        // Parsing without exceptions: a malformed line gives a value that is no object and is
        // skipped below.
        const nlohmann::json j = nlohmann::json::parse(l, nullptr, false);
        if (!j.is_object() || !j.contains("op") || !j["op"].is_string()) continue;
        const nlohmann::json st = j.value("state", nlohmann::json::object());
        if (!st.is_object()) continue;
        const nlohmann::json buttons = st.value("buttons", nlohmann::json::array());
        log.add(j["op"].get<std::string>(), buttons.is_array() ? buttons.size() : 0,
                st.value("playerTurn", "NONE") != "NONE");
    }
    return log.code(record.header.seed, record.header.ads);
}

// Layout: version, seed, advert flag, decisions, then the check over all of these, low byte first;
// the whole is written six bits to a character.
std::string encodeShareCode(const ShareCode& code) {
    std::vector<uint8_t> bytes{kShareCodeVersion};
    putVarint(bytes, code.seed);
    bytes.push_back(code.ads ? 1 : 0);
    // Count and operation share one number, split again by division and remainder; op never
    // exceeds kEndOfMatch, so they cannot mix. A count of 0 with op 4 is plain 4, a single byte.
    for (const ShareCode::Decision& d : code.decisions)
        putVarint(bytes,
                  static_cast<uint64_t>(d.after) * (kEndOfMatch + 1) + static_cast<uint64_t>(d.op));
    const uint32_t check = fnv1a(bytes, bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(check >> (8 * i)));
    std::string text;
    uint32_t acc = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        acc = (acc << 8) | b;
        bits += 8;
        for (; bits >= 6; bits -= 6)
            text.push_back(kAlphabet[(acc >> (bits - 6)) & 63]);
    }
    // Leftover bits are padded with zeros on the right: one lone byte gives a full character and a
    // second one holding its last 2 bits.
    if (bits > 0) text.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
    return text;
}

std::optional<ShareCode> decodeShareCode(std::string_view text, std::string* why) {
    auto fail = [&](const std::string& w) -> std::optional<ShareCode> {
        if (why) *why = w;
        return std::nullopt;
    };
    if (text.empty()) return fail("is empty");
    if (text.size() > kMaxCodeChars) return fail("is too long to be a match code");
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = sextet(c);
        if (v < 0)
            return fail("is not a match code (it holds a character other than A-Z a-z 0-9 - _)");
        // Old bits fall off the top of acc harmlessly, as fewer than 14 are ever needed. Padding
        // bits left at the end make no byte.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    // The least a code can hold: one byte each for version, seed, flag and end marker, and four
    // for the check. It also keeps the subtraction for `body` from wrapping.
    if (bytes.size() < 8) return fail("is too short to be a match code");
    if (bytes[0] != kShareCodeVersion)
        return fail("is a code of version " + std::to_string(bytes[0]) +
                    "; this game reads version " + std::to_string(kShareCodeVersion));
    const size_t body = bytes.size() - 4;
    uint32_t check = 0;
    for (int i = 0; i < 4; ++i)
        check |= static_cast<uint32_t>(bytes[body + static_cast<size_t>(i)]) << (8 * i);
    if (check != fnv1a(bytes, body)) return fail("is damaged (its check does not match)");
    size_t at = 1;
    // Fails when the bytes run out before one without the high bit, or after ten bytes, the most a
    // 64-bit value takes.
    auto varint = [&](uint64_t& v) {
        v = 0;
        for (int shift = 0; at < body && shift < 64; shift += 7) {
            const uint8_t b = bytes[at++];
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    ShareCode code;
    if (!varint(code.seed) || at >= body || bytes[at] > 1) return fail("is damaged (its header)");
    code.ads = bytes[at++] == 1;
    while (at < body) {
        uint64_t v = 0;
        if (!varint(v)) return fail("is damaged (a decision is cut short)");
        const uint64_t after = v / (kEndOfMatch + 1);
        // Checked before the narrowing cast, which would otherwise silently cut the count.
        if (after > UINT32_MAX) return fail("is damaged (a decision out of range)");
        code.decisions.push_back(
            {static_cast<uint32_t>(after), static_cast<int>(v % (kEndOfMatch + 1))});
        if (code.decisions.back().op == kEndOfMatch && at != body)
            return fail("is damaged (something follows its end)");
    }
    if (code.decisions.empty() || code.decisions.back().op != kEndOfMatch)
        return fail("is damaged (it has no end)");
    return code;
}

DecisionSource::DecisionSource(runtime::Runtime& e, const ShareCode& code,
                               std::optional<double> maxSeconds)
    : code_(code), maxSeconds_(maxSeconds),
      counting_(e.afterOperation.subscribe([this](std::string_view op) { counted(op); })) {
}

// Runs after each operation and moves playback on. The awaited operation counts as the decision
// only once d.after others have passed; if it comes earlier, it is one of those others. Clearing
// dueSince_ gives the next decision a full wait of its own.
void DecisionSource::counted(std::string_view op) {
    if (op == kAdNotification || next_ >= code_.decisions.size()) return;
    const ShareCode::Decision& d = code_.decisions[next_];
    if (d.op != kEndOfMatch && count_ >= d.after && op == kDecisionOps[d.op]) {
        ++next_;
        count_ = 0;
        dueSince_ = -1;
    } else {
        ++count_;
    }
}

// Makes at most one press or advert closing a frame. The order matters: the ends are tested first,
// then adverts and scene loads are let through, then a due decision is pressed, and only then
// forced moves are made. next_ is not touched here; it advances when counted() hears the
// operation.
InputSource::End DecisionSource::beforeFrame(runtime::Runtime& e) {
    if (next_ >= code_.decisions.size() || !stalled_.empty()) return End::Exhausted;
    if (maxSeconds_ && e.time() >= *maxSeconds_) return End::TimeUp;
    const ShareCode::Decision& d = code_.decisions[next_];
    if (d.op == kEndOfMatch && count_ >= d.after) return End::Exhausted;
    if (e.ads().interstitialShowing()) {
        e.closeAd();
        return End::None;
    }
    if (e.loadPending()) return End::None;
    if (count_ >= d.after && d.op != kEndOfMatch) {
        if (ui::Button* b = buttonFor(e, kDecisionOps[d.op])) {
            e.pressObject(b->owner().path());
        } else if (dueSince_ < 0) {
            // Negative means not waiting yet; the stall clock starts at the first frame the button
            // is missing.
            dueSince_ = e.time();
        } else if (e.time() - dueSince_ > kStallSeconds) {
            stalled_ = "decision " + std::to_string(next_ + 1) + " (" + kDecisionOps[d.op] +
                       ") never became possible";
            return End::Exhausted;
        }
        return End::None;
    }
    // Not due yet: the match must go on towards it.
    if (std::pair(next_, count_) != seen_) {
        seen_ = {next_, count_};
        progressAt_ = e.time();
    } else if (e.time() - progressAt_ > kStallSeconds) {
        stalled_ = d.op == kEndOfMatch
                       ? "the match stopped before its end"
                       : "the match stopped before decision " + std::to_string(next_ + 1) + " (" +
                             kDecisionOps[d.op] + ")";
        return End::Exhausted;
    }
    // Nothing is decided while a piece walks.
    if (e.tweens().count() > 0) return End::None;
    GameScript* g = e.scene() ? e.scene()->first<GameScript>() : nullptr;
    if (!g) return End::None;
    // The same forced presses DecisionLog::add leaves out of a code. With two or more pieces
    // movable nothing is pressed, since that choice has to come from the code.
    if (g->DiceRollButton->pressable() && g->playerTurn != "NONE") {
        e.pressObject(g->DiceRollButton->owner().path());
        return End::None;
    }
    ui::Button* only = nullptr;
    int movable = 0;
    for (PieceState& p : g->pieces)
        if (p.button->pressable()) only = p.button, ++movable;
    if (movable == 1) e.pressObject(only->owner().path());
    return End::None;
}

std::optional<double> DecisionSource::frameLength(runtime::Runtime& e) {
    return headlessFrame(e, maxSeconds_);
}

// An empty code counts as done, which avoids dividing by zero. The end marker is part of the size.
double DecisionSource::progress() const {
    return code_.decisions.empty()
               ? 1
               : static_cast<double>(next_) / static_cast<double>(code_.decisions.size());
}

} // namespace ludo
