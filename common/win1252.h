// Conversion between UTF-8 and the Windows-1252 bytes of the players' names and the launcher's
// texts: for the launcher's window layer, the names the page and the server make
// (player_name.h), and the names the game tells the page and the server tells the pages.
#pragma once

#include <string>

// Every character Windows-1252 cannot hold, and every malformed UTF-8 byte, becomes '?'.
std::string utf8ToWin1252(const std::string& utf8);

// The reverse, for display. The five bytes Windows-1252 leaves undefined map to the C1
// control characters of the same value, as Windows itself does.
std::string win1252ToUtf8(const std::string& bytes);
