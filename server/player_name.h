// A player's name as the launcher makes it: Windows-1252 bytes, line ends removed, bounded.
#pragma once

#include <string>

// The longest name kept, in Windows-1252 bytes; the rest is cut off.
inline constexpr size_t kNameLimit = 64;

// From the UTF-8 a page sends to the bytes the game reads from data/player.dat: every
// character the code page lacks becomes '?' (the launcher's own conversion), line ends are
// removed as the launcher removes them, and the name is cut to kNameLimit bytes.
std::string playerName(const std::string& utf8);
