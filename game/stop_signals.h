// Ending the game from outside: SIGTERM, SIGINT and SIGHUP end it like Escape, at any moment,
// a roll and a flash included.
#pragma once

#include <SDL/SDL.h>

// Called first thing in main: SDL keeps a handler that is already in place instead of
// installing its own, which would turn the signal into a window event that a roll drops.
// A second signal of the same kind ends the game at once, should the first not get through.
void catchStopSignals();

// True once one of the signals has arrived.
bool stopRequested();

// The pauses of the loop and the animations: SDL_Delay in short slices, cut short once a
// stop is requested, so that the rest of a roll or a flash passes in moments.
void pauseUnlessStopping(Uint32 ms);
