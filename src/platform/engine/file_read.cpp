#include "file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

int openRegular(const std::string& path, std::uintmax_t maxBytes, std::string* why) {
    auto fail = [&](const std::string& what, int fd) {
        if (fd >= 0) ::close(fd);
        if (why) *why = what;
        return -1;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot open the file", -1);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot open the file", fd);
    if (!S_ISREG(st.st_mode)) return fail("not a regular file", fd);
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fail("the file is larger than " + (maxBytes >= 1024 * 1024
                                                      ? std::to_string(maxBytes >> 20) + " MB"
                                                      : std::to_string(maxBytes >> 10) + " KB"),
                    fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail("cannot open the file", fd);
    return fd;
}

std::string checkReadable(const std::string& path, std::uintmax_t maxBytes) {
    std::string why;
    const int fd = openRegular(path, maxBytes, &why);
    if (fd >= 0) ::close(fd);
    return why;
}

namespace {

// Reads the whole of `fd` into `buffer` (a `resize` to grow it) from its start, sized first
// for the file as it was measured and one more byte (to see the end): a scene is read in one
// call, with no copy. Returns the bytes read, or nullopt with `why` set; closes `fd`.
template <typename Buffer>
std::optional<size_t> readAll(int fd, std::uintmax_t maxBytes, Buffer& buffer, std::string* why) {
    struct stat st {};
    const size_t measured = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    buffer.resize(measured + 1);
    size_t used = 0;
    std::string problem;
    for (;;) {
        if (used == buffer.size()) buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = "cannot read the file";
            break;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
        // It may have grown since it was measured.
        if (used > maxBytes) {
            problem = "the file grew while it was read";
            break;
        }
    }
    ::close(fd);
    if (!problem.empty()) {
        if (why) *why = problem;
        return std::nullopt;
    }
    return used;
}

// Bytes not zeroed when they are made, a copy of those before when they grow.
struct RawBuffer {
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
    char* data() { return bytes.get(); }
    size_t size() const { return length; }
    void resize(size_t n) {
        std::unique_ptr<char[]> more(new char[n]);
        if (length) std::memcpy(more.get(), bytes.get(), std::min(length, n));
        bytes = std::move(more);
        length = n;
    }
};

} // namespace

std::optional<std::string> readFile(const std::string& path, std::uintmax_t maxBytes,
                                    std::string* why) {
    const int fd = openRegular(path, maxBytes, why);
    if (fd < 0) return std::nullopt;
    std::string text;
    const std::optional<size_t> used = readAll(fd, maxBytes, text, why);
    if (!used) return std::nullopt;
    text.resize(*used);
    return text;
}

std::optional<FileBytes> readFileBytes(const std::string& path, std::uintmax_t maxBytes,
                                       std::string* why) {
    const int fd = openRegular(path, maxBytes, why);
    if (fd < 0) return std::nullopt;
    RawBuffer buffer;
    const std::optional<size_t> used = readAll(fd, maxBytes, buffer, why);
    if (!used) return std::nullopt;
    // The buffer holds at least one byte more than was read: the file's end was seen there.
    buffer.bytes[*used] = '\0';
    return FileBytes{std::move(buffer.bytes), *used};
}

} // namespace engine
