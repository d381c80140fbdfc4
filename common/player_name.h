// A player's name as the game takes it: Windows-1252 bytes on one line, as data/player.dat and
// the server's rooms hold them. The launcher drops line ends; the page's player file, the
// online server and the browser's online game make a name from UTF-8 with playerName.
#pragma once

#include <cstddef>
#include <string>

// The longest name the browser's fields and the online server take, in Windows-1252 bytes:
// the glyphs of a longer one would not fit the winner's plate even closed up.
inline constexpr std::size_t kPlayerNameBytes = 64;

// A line end would split the file into more than two lines, so every CR and LF is dropped.
std::string withoutLineEnds(const std::string& name);

// From UTF-8 as a page sends it: every character the code page lacks becomes '?', and so does
// a NUL, which would end the name for every reader that takes it as a C string; line ends are
// dropped and the name is cut to kPlayerNameBytes.
std::string playerName(const std::string& utf8);

// Whether a name shows anything in the game but '?' and blanks: at least one character the code
// page holds that is neither a blank, a control character, the soft hyphen nor one of its five
// undefined bytes. A name that does not is no name (the page's name_hint.js decides alike).
bool showsSomething(const std::string& utf8);
