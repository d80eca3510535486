// Every file a test writes, and every file of a game it starts (the limit is inherited), stays
// under this size: a rule fault that never ends a match stops its test at once with SIGXFSZ
// instead of filling the disk. The largest file a test writes is a whole match's record, a
// few megabytes.
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

constexpr rlim_t kMaxFileBytes = 64u << 20;

[[maybe_unused]] const bool limited = [] {
    rlimit r{};
    if (getrlimit(RLIMIT_FSIZE, &r) != 0) return false;
    if (r.rlim_max != RLIM_INFINITY && r.rlim_max < kMaxFileBytes) return true;
    r.rlim_cur = r.rlim_max = kMaxFileBytes;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) {
        std::perror("tests: cannot limit the size of the files they write");
        std::exit(1);
    }
    return true;
}();

} // namespace
