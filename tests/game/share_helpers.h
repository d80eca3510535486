#pragma once
// Records compared as a share code promises: the operations and their states, in order.
#include "app/match_record.h"
#include "app/options.h"
#include "app/run.h"
#include "app/share_code.h"

#include "harness.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ludo::test {

using OpStates = std::vector<std::pair<std::string, std::string>>;

// The operations and their states, in order; frames, times and advert notifications aside.
inline OpStates opsOf(const std::string& path) {
    OpStates ops;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) {
        const nlohmann::json j = nlohmann::json::parse(l);
        if (j.contains("op") && j["op"] != "onInterstitialAdReadyEvent")
            ops.emplace_back(j["op"], j["state"].dump());
    }
    return ops;
}

// Empty when both hold the same operations and states; else where they part.
inline std::string firstDifference(const OpStates& a, const OpStates& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "operation " + std::to_string(i + 1) + ": " + a[i].first + " against " +
                   b[i].first + (a[i].first == b[i].first ? " (its state differs)" : "");
    return a.size() == b.size()
               ? ""
               : std::to_string(a.size()) + " operations against " + std::to_string(b.size());
}

inline std::string codeOf(const std::string& record) {
    std::string why;
    const std::optional<ludo::ParsedRecord> r = ludo::readRecordFile(record, &why);
    EXPECT_TRUE(r) << why;
    return r ? ludo::encodeShareCode(ludo::shareCodeOf(*r)) : "";
}

// The code's match played headless into a record.
inline std::string playCode(const std::string& code, const std::string& name) {
    ludo::Options o;
    o.headless = o.quiet = true;
    o.match = code;
    o.maxSeconds = 100000;
    o.record = ludo::test::tempPath(name);
    EXPECT_EQ(ludo::run(o, nullptr), 0) << name;
    return o.record;
}

} // namespace ludo::test
