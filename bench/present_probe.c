/* Preloaded into the game (LD_PRELOAD) by bench/run.sh: notes when SDL_RenderPresent is
 * first called and how often it was called, without touching the game's code.
 *
 *   LUDO_PROBE_T0_NS   CLOCK_MONOTONIC nanoseconds when the launcher started the process
 *   LUDO_PROBE_OUT     file to append "first_present_ms=<ms since T0> presents=<n>" to
 *   LUDO_PROBE_EXIT=1  leave the process right after the first present returns (no teardown)
 *   LUDO_PROBE_COUNT_FILE  file kept holding the number of presents so far (one pwrite each)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long first_ns = -1;
static long presents = 0;

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void report(void) {
    const char* out = getenv("LUDO_PROBE_OUT");
    const char* t0s = getenv("LUDO_PROBE_T0_NS");
    if (!out) return;
    FILE* f = fopen(out, "a");
    if (!f) return;
    double ms = -1;
    if (t0s && first_ns >= 0) ms = (double)(first_ns - atoll(t0s)) / 1e6;
    fprintf(f, "first_present_ms=%.3f presents=%ld\n", ms, presents);
    fclose(f);
}

/* A normal exit reports here; with LUDO_PROBE_EXIT=1 the report is written before _exit. */
__attribute__((destructor)) static void at_exit_report(void) {
    report();
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*) = NULL;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (!real) {
        /* SDL came in with the game's window module, outside the global scope. */
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (sdl) real = (void (*)(void*))dlsym(sdl, "SDL_RenderPresent");
    }
    real(renderer);
    ++presents;
    static int countFd = -2;
    if (countFd == -2) {
        const char* path = getenv("LUDO_PROBE_COUNT_FILE");
        countFd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (countFd >= 0) {
        char buf[24];
        const int n = snprintf(buf, sizeof buf, "%-20ld\n", presents);
        if (pwrite(countFd, buf, (size_t)n, 0) < 0) countFd = -1;
    }
    if (first_ns < 0) {
        first_ns = now_ns();
        const char* ex = getenv("LUDO_PROBE_EXIT");
        if (ex && ex[0] == '1') {
            report();
            _exit(0);
        }
    }
}
