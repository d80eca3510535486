#include "record_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace ludo {

RecordFile::RecordFile(std::string path) : path_(std::move(path)) {
}

RecordFile::~RecordFile() {
    if (f_) std::fclose(f_);
    if (!temp_.empty()) std::remove(temp_.c_str());
}

bool RecordFile::fail(const std::string& what) {
    if (error_.empty()) error_ = "--record: cannot write '" + path_ + "': " + what;
    return false;
}

bool RecordFile::open() {
    std::error_code ec;
    const auto st = std::filesystem::status(path_, ec);
    const bool inPlace = std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
    if (!inPlace) temp_ = path_ + ".part-" + std::to_string(getpid());
    f_ = std::fopen(inPlace ? path_.c_str() : temp_.c_str(), inPlace ? "w" : "wx");
    if (!f_) {
        temp_.clear();
        return fail(std::strerror(errno));
    }
    return true;
}

bool RecordFile::write(const std::string& line) {
    if (!f_ || !error_.empty()) return false;
    // Flushed a line at a time: the record of a run that is killed ends on a whole line.
    if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() ||
        std::fputc('\n', f_) == EOF || std::fflush(f_) != 0)
        return fail(std::strerror(errno));
    return true;
}

bool RecordFile::finish() {
    if (!f_) return error_.empty();
    const int rc = std::fclose(f_);
    f_ = nullptr;
    if (rc != 0) fail(std::strerror(errno));
    if (!error_.empty()) return false;
    if (!temp_.empty()) {
        if (std::rename(temp_.c_str(), path_.c_str()) != 0) return fail(std::strerror(errno));
        temp_.clear();
    }
    return true;
}

} // namespace ludo
