/* Preloaded into the game by the end-to-end tests: time() answers the number in
   MOX_FIXED_TIME, so that the game seeds its dice alike on every run and a test knows who
   wins. Built without sanitizers: it only reads the environment. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* out)
{
    const char* fixed = getenv("MOX_FIXED_TIME");
    time_t now;
    if (fixed) {
        now = (time_t)strtoll(fixed, NULL, 10);
    } else {
        struct timespec clock;
        clock_gettime(CLOCK_REALTIME, &clock);
        now = clock.tv_sec;
    }
    if (out)
        *out = now;
    return now;
}
