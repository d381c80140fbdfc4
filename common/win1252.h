// Conversion between UTF-8 and the Windows-1252 bytes of data/player.dat and the launcher's
// texts: shared by the launcher's layer and the browser's player file.
#pragma once

#include <string>

// Every character Windows-1252 cannot hold, and every malformed UTF-8 byte, becomes '?'.
std::string utf8ToWin1252(const std::string& utf8);

// The reverse, for display. The five bytes Windows-1252 leaves undefined map to the C1
// control characters of the same value, as Windows itself does.
std::string win1252ToUtf8(const std::string& bytes);
