/* Runs a command and prints its wall time in milliseconds on stdout; the start moment is
 * passed to the child as LUDO_PROBE_T0_NS (CLOCK_MONOTONIC) for present_probe.so.
 * Usage: launch_timer CMD [ARGS...]   (the child's exit status is passed back) */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: launch_timer CMD [ARGS...]\n");
        return 2;
    }
    const long long t0 = now_ns();
    char buf[32];
    snprintf(buf, sizeof buf, "%lld", t0);
    setenv("LUDO_PROBE_T0_NS", buf, 1);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    printf("%.3f\n", (double)(now_ns() - t0) / 1e6);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
