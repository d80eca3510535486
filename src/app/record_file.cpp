#include "record_file.h"

#include <cerrno>
#include <cstring>

namespace ludo {

bool RecordFile::fail(const std::string& what) {
    if (error_.empty()) error_ = "--record: cannot write '" + path_ + "': " + what;
    return false;
}

bool RecordFile::open() {
    std::string why;
    return out_.open(&why) || fail(why);
}

bool RecordFile::write(const std::string& line) {
    std::FILE* f = out_.file();
    if (!f || !error_.empty()) return false;
    // Flushed a line at a time: the record of a run that is killed ends on a whole line.
    if (std::fwrite(line.data(), 1, line.size(), f) != line.size() || std::fputc('\n', f) == EOF ||
        std::fflush(f) != 0)
        return fail(std::strerror(errno));
    return true;
}

bool RecordFile::finish() {
    if (!error_.empty()) {
        out_.discard();
        return false;
    }
    std::string why;
    return out_.finish(&why) || fail(why);
}

} // namespace ludo
