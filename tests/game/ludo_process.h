#pragma once
// Runs the ludo binary as a person would, to see what it says and how it ends.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ludo::test {

struct Outcome {
    int exit = -1;   // the exit code; minus the signal when one killed it
    std::string out; // stdout
    std::string err; // stderr
    long peakKb = 0; // peak resident memory
    int errLines() const {
        int n = 0;
        for (char c : err)
            n += c == '\n';
        return n;
    }
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LudoProcess {
public:
    static constexpr rlim_t kCpuSeconds = 120;
    // `stdoutTo` sends stdout to that file instead of one the outcome reads back, or
    // `stdoutFd` to that descriptor of ours.
    explicit LudoProcess(const std::vector<std::string>& args, const std::string& stdoutTo = {},
                         int stdoutFd = -1) {
        static int n = 0;
        const std::string base = ::testing::TempDir() + "ludo-proc-" + std::to_string(::getpid()) +
                                 "-" + std::to_string(++n);
        if (stdoutTo.empty()) outPath_ = base + ".out";
        errPath_ = base + ".err";
        std::vector<std::string> all{LUDO_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        argv.reserve(all.size() + 1);
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        if (stdoutFd >= 0) {
            outPath_.clear();
            posix_spawn_file_actions_adddup2(&fa, stdoutFd, 1);
        } else {
            posix_spawn_file_actions_addopen(&fa, 1,
                                             stdoutTo.empty() ? outPath_.c_str() : stdoutTo.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        posix_spawn_file_actions_addopen(&fa, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, LUDO_BINARY, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        // A game the test can no longer stop (its test timed out and was killed) still ends:
        // the processor time it may use is capped. It inherits the test's cap on file sizes.
        const rlimit cpu{kCpuSeconds, kCpuSeconds};
        if (pid_ > 0 && ::prlimit(pid_, RLIMIT_CPU, &cpu, nullptr) != 0)
            ADD_FAILURE() << "cannot cap the game's processor time";
    }
    ~LudoProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!outPath_.empty()) std::remove(outPath_.c_str());
        std::remove(errPath_.c_str());
    }

    // Waits until the game has its stop handler in place: from then on a signal is its to
    // handle. Nothing is timed: the test's own time limit ends a game that never gets there.
    bool waitUntilCatching(int sig) {
        const std::string status = "/proc/" + std::to_string(pid_) + "/status";
        for (;;) {
            std::ifstream in(status);
            if (!in) return false;
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("SigCgt:", 0) == 0) {
                    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                    if (mask & (1ull << (sig - 1))) return true;
                }
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                finished_ = st;
                pid_ = -pid_;
                return false;
            }
            sched_yield();
        }
    }
    pid_t pid() const { return pid_ > 0 ? pid_ : -pid_; }
    // False once the game has ended (how, wait() still tells).
    bool running() {
        int st = 0;
        if (pid_ > 0 && ::waitpid(pid_, &st, WNOHANG) == pid_) {
            finished_ = st;
            pid_ = -pid_;
        }
        return pid_ > 0;
    }
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    Outcome wait() {
        Outcome o;
        int st = finished_;
        rusage ru{};
        if (pid_ > 0 && ::wait4(pid_, &st, 0, &ru) == pid_) pid_ = -pid_;
        o.exit = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? -WTERMSIG(st) : -1;
        o.peakKb = ru.ru_maxrss;
        if (!outPath_.empty()) o.out = slurp(outPath_);
        o.err = slurp(errPath_);
        return o;
    }

private:
    pid_t pid_ = -1;
    int finished_ = 0;
    std::string outPath_, errPath_;
};

inline Outcome runLudo(const std::vector<std::string>& args, const std::string& stdoutTo = {}) {
    return LudoProcess(args, stdoutTo).wait();
}

} // namespace ludo::test
