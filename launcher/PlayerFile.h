// data/player.dat as the launcher writes it: the two names, replaced whole or not at all.
#pragma once

#include <string>

// Writes `first`, CR LF and `second` (Windows-1252 bytes, as the game reads them) into a new
// file beside `path` and moves it into place once it is complete and on disk, so that a
// reader only ever sees the old file or the whole new one, and of two launchers the last
// complete write wins. False when that fails, with errno saying why; the old file is then
// as it was and nothing is left behind. Temporary files of earlier launchers that were
// ended between writing and renaming are removed first (see below).
bool writePlayerFile(const char* path, const std::string& first, const std::string& second);

// Removes the temporary files that launchers killed between writing and renaming left beside
// `path`: only names of the launcher's own pattern (path.tmp.<pid>.<n>), only regular files
// of this user (a link is never followed or removed), only those older than a minute, so
// that a launcher writing right now keeps its own.
void removeStaleTemporaries(const char* path);
