// Stop signals: once one has arrived, pauses end at once and the next pass ends the loop. Each
// case runs in a child process, since a caught signal stays caught for the whole process.
#include "game_loop.h"
#include "sdl_fixture.h"
#include "stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child; its exit code, or 128 + the signal that ended it.
int inChild(int (*body)())
{
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(StopSignals, EachEndsPausesAndTheLoop)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        static int sent;
        sent = signal;
        int code = inChild([] {
            catchStopSignals();
            if (stopRequested())
                return 2;
            std::raise(sent);
            if (!stopRequested())
                return 3;
            Uint32 started = SDL_GetTicks();
            pauseUnlessStopping(5000);
            if (SDL_GetTicks() - started > 100)
                return 4;
            TestGame game;
            game.state.running = true;
            handleEvents(game.state);
            return game.state.running ? 5 : 0;
        });
        EXPECT_EQ(code, 0) << strsignal(signal);
    }
}

TEST(StopSignals, APauseRunsItsFullTimeWithoutOne)
{
    EXPECT_EQ(inChild([] {
                  catchStopSignals();
                  Uint32 started = SDL_GetTicks();
                  pauseUnlessStopping(120);
                  return SDL_GetTicks() - started >= 120 ? 0 : 1;
              }),
              0);
}

// Should the first signal not get through, a second of the same kind ends the game at once.
TEST(StopSignals, ASecondSignalEndsTheProcess)
{
    EXPECT_EQ(inChild([] {
                  catchStopSignals();
                  std::raise(SIGTERM);
                  std::raise(SIGTERM);
                  return 0;
              }),
              128 + SIGTERM);
}
