#include "file_read.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

std::string checkReadable(const std::string& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) return "cannot open the file";
    if (!std::filesystem::is_regular_file(st)) return "not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return "cannot open the file";
    if (size > maxBytes)
        return "the file is larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
    return {};
}

std::optional<std::string> readFile(const std::string& path, std::uintmax_t maxBytes,
                                    std::string* why) {
    std::string problem = checkReadable(path, maxBytes);
    std::ifstream in;
    if (problem.empty()) in.open(path, std::ios::binary);
    if (problem.empty() && !in) problem = "cannot open the file";
    std::string text;
    if (problem.empty()) {
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
        // It may have grown since it was measured.
        if (in.bad())
            problem = "cannot read the file";
        else if (text.size() > maxBytes)
            problem = "the file grew while it was read";
    }
    if (problem.empty()) return text;
    if (why) *why = problem;
    return std::nullopt;
}

} // namespace engine
