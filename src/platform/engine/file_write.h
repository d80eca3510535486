#pragma once
#include <cstdio>
#include <string>

namespace engine {

// A file the game writes: a record, a screenshot. A regular file, or a new one, is written
// beside its final name under a temporary one (the process id and a random part: a stale
// one left by a killed run never blocks the next) and renamed over it only by finish(), so
// an existing file is only ever replaced by a whole new one. A device (/dev/null,
// /dev/full) or a FIFO someone reads (/dev/stdout in a pipe) is written in place; a FIFO
// nobody reads, which would block the open, a socket or a folder is refused.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile(); // an unfinished temporary file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with `why` set to one phrase, when the file cannot be created.
    bool open(std::string* why);
    std::FILE* file() const { return f_; }
    // Closes the file, checks every byte went out and puts it in place.
    bool finish(std::string* why);
    // Closes the file and removes the temporary one: what was there stays.
    void discard();
    // Whether finish() would replace an existing regular file.
    bool replacing() const { return replacing_; }

private:
    std::string path_, temp_;
    std::FILE* f_ = nullptr;
    bool replacing_ = false;
};

} // namespace engine
