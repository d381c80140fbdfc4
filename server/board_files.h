// The board the server plays on: the same data files as the game, read into the shared lists
// that the move plan reads.
#pragma once

#include <string>

// Reads gameFolder/data/'s track, red and blue fields. Returns what is wrong, empty when the
// board is usable (a track of at least one field).
std::string loadBoard(const std::string& gameFolder);
