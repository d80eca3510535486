/* Preloaded into the game (LD_PRELOAD) by bench/run.sh: notes when a frame is first shown
 * and how many were, without touching the game's code. A frame is shown by SDL_RenderPresent
 * (the accelerated renderer) or SDL_UpdateWindowSurfaceRects (the software renderer, which
 * shows only the rectangles that changed).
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

/* The real function: SDL came in with the game's window module, outside the global scope. */
static void* real_sdl(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (sdl) f = dlsym(sdl, name);
    }
    return f;
}

static void shown(void) {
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

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*) = NULL;
    if (!real) real = (void (*)(void*))real_sdl("SDL_RenderPresent");
    real(renderer);
    shown();
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static int (*real)(void*, const void*, int) = NULL;
    if (!real) real = (int (*)(void*, const void*, int))real_sdl("SDL_UpdateWindowSurfaceRects");
    const int rc = real(window, rects, count);
    shown();
    return rc;
}
