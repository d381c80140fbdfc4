// How a game started by the launcher tells it whether its window came up: both ends of the
// pipe, shared by the launcher's window layer, which makes and reads it, and the game, which
// writes into it.
#pragma once

#include <cstddef>
#include <string>

// The variable that names the pipe's writing end in the game's environment, the descriptor
// the launcher hands it on, and the byte that says the window shows. What comes before that
// byte are the lines that say why the game could not start.
constexpr char kStartPipeVariable[] = "MOX_START_PIPE";
constexpr int kStartPipeDescriptor = 3;
constexpr char kWindowShownByte = '\x06';

// The game's end: the descriptor the variable names, if it really is the writing end of a
// pipe, made non-blocking and closed on exec; -1 otherwise (started from a terminal, a stray
// value, or one of the standard descriptors, which stay the console's). Called before main
// runs, before the game opens a file that could take the number.
int takeStartPipe();

// The launcher's end: what the game wrote before the ready byte, a few lines at most (more
// is cut off rather than held in memory).
struct StartReport {
    std::string lines;

    // Takes the next bytes read from the pipe; true once they hold the ready byte.
    bool take(const char* bytes, std::size_t count);
};
