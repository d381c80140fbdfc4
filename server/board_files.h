// The board the server plays on: the game's own board files, read as the value the rules take.
#pragma once

#include "board.h"

#include <string>

// Reads gameFolder/data/'s track, red and blue fields into board, for reading only: the
// server's user need not be able to write them. Each a regular file within the data files'
// bound, never waited on. Returns what is wrong, empty when the board is usable (a track of
// at least one field); board is then complete.
std::string loadBoard(const std::string& gameFolder, Board& board);
