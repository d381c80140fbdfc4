/*
 * Signal handlers only raise a flag, which stopRequested reads and pauseUnlessStopping checks
 * between slices of at most 10 ms.
 */
#include "stop_signals.h"

#include <algorithm>
#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignalled = 0;

constexpr Uint32 kPauseSliceMs = 10;

void noteStop(int)
{
    stopSignalled = 1;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted; SA_RESETHAND restores the default
    // action after the first delivery.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool stopRequested()
{
    return stopSignalled != 0;
}

void pauseUnlessStopping(Uint32 ms)
{
    while (ms > 0 && !stopRequested()) {
        Uint32 slice = std::min(ms, kPauseSliceMs);
        SDL_Delay(slice);
        ms -= slice;
    }
}
