/* Preloaded into a program under measurement: when the program's first SDL_UpdateRect has
   returned (the X11 driver syncs with the server, so the frame is on the screen), it writes
   the monotonic clock in nanoseconds and the program's own peak resident memory in KiB (its
   VmHWM, which counts from its exec: a parent's pages shared at the fork are not in it) to the
   file named by MOX_BENCH_FRAME_FILE, and ends the program, so that a start-up can be timed
   again and again. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL/SDL.h>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <string.h>
#include <unistd.h>

static long peakKib(void)
{
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "VmHWM:", 6) == 0)
            kib = strtol(line + 6, NULL, 10);
    if (status)
        fclose(status);
    return kib;
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32) =
        (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT, "SDL_UpdateRect");
    real(screen, x, y, w, h);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* path = getenv("MOX_BENCH_FRAME_FILE");
    FILE* out = path ? fopen(path, "w") : NULL;
    if (out) {
        fprintf(out, "%lld\n%ld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, peakKib());
        fclose(out);
    }
    _exit(0);
}
