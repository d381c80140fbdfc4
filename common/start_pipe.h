// How a game started by the launcher tells it whether its window came up: shared by the
// launcher's window layer, which makes the pipe, and the game, which writes into it.
#pragma once

// The variable that names the pipe's writing end in the game's environment, the descriptor
// the launcher hands it on, and the byte that says the window shows. What comes before that
// byte are the lines that say why the game could not start.
constexpr char kStartPipeVariable[] = "MOX_START_PIPE";
constexpr int kStartPipeDescriptor = 3;
constexpr char kWindowShownByte = '\x06';
