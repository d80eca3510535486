/*
 * Writes a file either in place or through a temporary sibling, with temp_ telling the two apart:
 * it is empty for a device or FIFO, so finish() and discard() then only close the stream. open()
 * comes first and finish() last; an object destroyed in between goes through discard(). Temporary
 * names also sit in a process-wide list from creation until rename or removal, so that an exit
 * handler can unlink them.
 */
#include "file_write.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// The temporary files being written now: a library that ends the process with exit()
// (Xlib, when the display goes) skips every destructor on the stack, but not this.
std::vector<std::string>& unfinished() {
    // Allocated and never deleted, so the list still exists when the exit handler walks it.
    static std::vector<std::string>* files = [] {
        auto* v = new std::vector<std::string>;
        std::atexit([] {
            for (const std::string& f : unfinished())
                ::unlink(f.c_str());
        });
        return v;
    }();
    return *files;
}

void forget(const std::string& temp) {
    auto& all = unfinished();
    all.erase(std::remove(all.begin(), all.end(), temp), all.end());
}

} // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        forget(temp_);
    }
    temp_.clear();
}

bool OutputFile::open(std::string* why) {
    auto fail = [&](const char* what, int fd) {
        if (why) *why = what ? what : std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    };
    struct stat st {};
    int fd = -1;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return fail("not a regular file", -1);
        // Without waiting: a FIFO nobody reads fails here (ENXIO) instead of blocking.
        fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENXIO) return fail("a FIFO that nobody reads", -1);
        if (fd < 0) return fail(nullptr, -1);
        if (::fstat(fd, &st) != 0) return fail(nullptr, fd);
        // A regular file must go through a temporary one, so one that appeared since the stat() is
        // refused.
        if (S_ISREG(st.st_mode)) return fail("it was replaced while it was opened", fd);
        // Only the open had to be non-blocking: later writes should wait on a full FIFO, not fail
        // with EAGAIN.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(nullptr, fd);
    } else {
        replacing_ = ::stat(path_.c_str(), &st) == 0;
        // Through a link (/dev/stdout to a file) the file is replaced, never the link.
        std::error_code ec;
        if (replacing_)
            if (const auto real = std::filesystem::canonical(path_, ec); !ec) path_ = real.string();
        std::random_device rd;
        // O_EXCL never opens an existing file, so a taken name (EEXIST) draws another, up to 16
        // times; any other error ends the loop.
        for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
            char part[32];
            std::snprintf(part, sizeof part, ".part-%ld-%08x", static_cast<long>(::getpid()),
                          static_cast<unsigned>(rd()));
            temp_ = path_ + part;
            fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            // Cleared so that discard() does not unlink a file this object did not create.
            temp_.clear();
            return fail(nullptr, -1);
        }
        unfinished().push_back(temp_);
    }
    f_ = ::fdopen(fd, "w");
    if (!f_) return fail(nullptr, fd);
    return true;
}

bool OutputFile::finish(std::string* why) {
    if (!f_) return true;
    const bool failed = std::ferror(f_) != 0;
    const int rc = std::fclose(f_);
    f_ = nullptr;
    if (rc != 0 || failed) {
        // errno belongs to this failure only if fclose() itself failed; an earlier write error is
        // reported as EIO.
        if (why) *why = std::strerror(rc != 0 && errno ? errno : EIO);
        discard();
        return false;
    }
    if (!temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) {
        if (why) *why = std::strerror(errno);
        discard();
        return false;
    }
    forget(temp_);
    temp_.clear();
    return true;
}

} // namespace engine
