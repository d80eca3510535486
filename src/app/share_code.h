#pragma once
// A match as a short code: what decides it (its seed, whether adverts were served, and each
// choice a person made) without its frames. Played back on the headless clock, or watched,
// it gives the same operations and states in the same order as the match it came from.
#include "loop.h"
#include "match_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ludo {

constexpr uint8_t kShareCodeVersion = 1;

struct ShareCode {
    uint64_t seed = 0;
    bool ads = true;
    // After `after` operations since the previous decision (advert notifications aside), the
    // button bound to operation `op` (an index of kDecisionOps) is pressed; kEndOfMatch ends
    // the match after `after` operations.
    struct Decision {
        uint32_t after = 0;
        int op = 0;
        bool operator==(const Decision&) const = default;
    };
    std::vector<Decision> decisions; // the last one is kEndOfMatch
    bool operator==(const ShareCode&) const = default;
};
// Every operation a person's press can start, in the code's numbering (fixed by version 1).
extern const char* const kDecisionOps[26];
constexpr int kEndOfMatch = 26;

// Builds the decisions from the operations of a match as they ran.
class DecisionLog {
public:
    // One operation, with what it left: how many piece buttons could be pressed, and
    // whether a side is to move (after the end of a match the roll button is still up).
    void add(std::string_view op, size_t movableAfter, bool sideToMoveAfter);
    // The code of the match so far, ended where it is.
    ShareCode code(uint64_t seed, bool ads) const;

private:
    std::vector<ShareCode::Decision> decisions_;
    uint32_t count_ = 0;
    size_t movable_ = 0;
    bool sideToMove_ = false;
};

// Keeps the decisions of the match being played (the browser's "Share this match").
class LiveShare {
public:
    LiveShare(runtime::Runtime& e, uint64_t seed, bool ads);
    std::string code() const;

private:
    DecisionLog log_;
    uint64_t seed_;
    bool ads_;
    engine::Subscription listening_;
};

// The decisions of a recorded match. Rolls while a side is to move, and moves where one
// piece alone could move, are left out: playing back does them whenever nothing else is due.
ShareCode shareCodeOf(const ParsedRecord& record);
// URL-safe text: base64url (no padding) of the version byte, the seed, a flags byte, the
// decisions and an FNV-1a check of all of them.
std::string encodeShareCode(const ShareCode& code);
// nullopt with `why` set to one phrase for a damaged or foreign code.
std::optional<ShareCode> decodeShareCode(std::string_view text, std::string* why);

// The loop's source that plays a share code back on the headless clock: it closes adverts,
// rolls and makes the only move there is while no decision is due, and makes each decision
// once its operation count has come.
class DecisionSource : public InputSource {
public:
    DecisionSource(runtime::Runtime& e, const ShareCode& code,
                   std::optional<double> maxSeconds = std::nullopt);
    End beforeFrame(runtime::Runtime& e) override;
    std::optional<double> frameLength(runtime::Runtime& e) override;
    double progress() const;
    // Set when a decision could not be made for a long stretch of game time (a code that
    // does not fit this game): the run ended there.
    const std::string& stalled() const { return stalled_; }

private:
    void counted(std::string_view op);
    const ShareCode& code_;
    std::optional<double> maxSeconds_;
    size_t next_ = 0;      // the decision to come
    uint32_t count_ = 0;   // operations since the last decision
    double dueSince_ = -1; // game time the decision to come has been due since
    // The last operation counted and when: a match that stops short of the code's next
    // decision or its end (a code of another game) ends the run instead of idling forever.
    std::pair<size_t, uint32_t> seen_{0, 0};
    double progressAt_ = 0;
    std::string stalled_;
    engine::Subscription counting_;
};

} // namespace ludo
