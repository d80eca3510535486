#pragma once
#include "platform/engine/file_write.h"

#include <string>

namespace ludo {

// The file behind --record, an engine::OutputFile (so a run that fails early never leaves
// an existing record truncated). Lines go out as they are made, each one checked.
class RecordFile {
public:
    explicit RecordFile(std::string path) : path_(path), out_(std::move(path)) {}

    // False, with error() set, when the file cannot be created.
    bool open();
    // False once any write has failed; later lines are dropped.
    bool write(const std::string& line);
    // Closes the file and puts it in place. False, with error() set, when that fails.
    bool finish();
    // Leaves what was there: the run ended before its record was worth keeping.
    void discard() { out_.discard(); }
    bool replacing() const { return out_.replacing(); }
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);
    std::string path_, error_;
    engine::OutputFile out_;
};

} // namespace ludo
