// Feeds arbitrary bytes to the match record reader of --replay.
#include "app/record_reader.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    const auto record = ludo::readRecord(in, &error);
    if (!record && error.empty()) __builtin_trap(); // a refusal always says why
    if (record && record->operations == 0) __builtin_trap();
    return 0;
}
