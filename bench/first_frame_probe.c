/* Preloaded into a program (LD_PRELOAD=.../libvk_first_frame_probe.so), prints once to stderr how long
 * after the process started it first presented a frame:
 *     first frame presented 312.4 ms after start
 * The start is VK_PROBE_START_NS (nanoseconds of CLOCK_REALTIME, taken by the caller just before the
 * exec: sh -c 'VK_PROBE_START_NS=$(date +%s%N) exec PROGRAM'), else the kernel's start time of the
 * process (10 ms steps). Every present goes on to SDL's own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static double nowNs(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

/* Milliseconds since the process started, from the kernel's start time in clock ticks since boot. */
static double sinceKernelStart(void) {
    FILE* f = fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char line[4096];
    const size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = '\0';
    const char* p = strrchr(line, ')'); /* the command name may hold spaces */
    if (!p) return -1;
    unsigned long long start = 0;
    int field = 2;
    for (; *p && field < 22; ++p)
        if (*p == ' ') ++field;
    if (sscanf(p, "%llu", &start) != 1) return -1;
    const double ticks = (double)sysconf(_SC_CLK_TCK);
    return nowNs(CLOCK_BOOTTIME) / 1e6 - (double)start / ticks * 1e3;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    static int reported = 0;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    if (!reported) {
        reported = 1;
        const char* start = getenv("VK_PROBE_START_NS");
        const double ms =
            start && *start ? (nowNs(CLOCK_REALTIME) - strtod(start, NULL)) / 1e6 : sinceKernelStart();
        fprintf(stderr, "first frame presented %.1f ms after start%s\n", ms,
                start && *start ? "" : " (kernel start time, 10 ms steps)");
    }
}
