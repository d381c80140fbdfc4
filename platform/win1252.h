// Conversion between the UTF-8 that FLTK speaks and the Windows-1252 bytes the launcher holds.
#pragma once

#include <string>

namespace winlayer {

// Every character Windows-1252 cannot hold, and every malformed UTF-8 byte, becomes '?'.
std::string utf8ToWin1252(const std::string& utf8);

// The reverse, for display. The five bytes Windows-1252 leaves undefined map to the C1
// control characters of the same value, as Windows itself does.
std::string win1252ToUtf8(const std::string& bytes);

}  // namespace winlayer
