#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ludo {

// Checks a match record line by line against the rules of the game. Feed it every line
// after the header; the first broken rule is kept with the line number where it broke.
class RecordChecker {
public:
    // Empty while every line so far keeps the rules.
    const std::string& problem() const { return problem_; }
    bool add(const nlohmann::json& line);
    int matchesCompleted() const { return completed_; }
    int captures() const { return captures_; }
    int houseEntries() const { return houseEntries_; }

private:
    bool fail(const std::string& why);
    bool checkState(const nlohmann::json& st, const std::string& op);
    bool checkChange(const nlohmann::json& before, const nlohmann::json& st, const std::string& op);
    std::string problem_;
    nlohmann::json prev_; // the last board state, null outside a board scene
    int lineNo_ = 1;
    int completed_ = 0;
    int captures_ = 0;
    int houseEntries_ = 0;
};

} // namespace ludo
