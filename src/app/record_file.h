#pragma once
#include <cstdio>
#include <string>

namespace ludo {

// The file behind --record. Lines go out as they are made, each one checked. A regular
// file (or a new one) is written beside its final name and renamed over it only when the
// run ends well, so a run that fails early never leaves an existing record truncated.
// Anything else (a pipe, /dev/stdout, /dev/full) is written in place.
class RecordFile {
public:
    explicit RecordFile(std::string path);
    ~RecordFile(); // an unfinished temporary file is removed
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // False, with error() set, when the file cannot be created.
    bool open();
    // False once any write has failed; later lines are dropped.
    bool write(const std::string& line);
    // Closes the file and puts it in place. False, with error() set, when that fails.
    bool finish();
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    std::string path_, temp_, error_;
    std::FILE* f_ = nullptr;
};

} // namespace ludo
