// data/player.dat as the launcher writes it: the two names, replaced whole or not at all.
#pragma once

#include <string>

// Writes `first`, CR LF and `second` (Windows-1252 bytes, as the game reads them) into a new
// file beside `path` and moves it into place once it is complete and on disk, so that a
// reader only ever sees the old file or the whole new one, and of two launchers the last
// complete write wins. False when that fails; the old file is then as it was and nothing
// is left behind.
bool writePlayerFile(const char* path, const std::string& first, const std::string& second);
