// Questions the game asks about the board: which glyph shows a name's byte and where a click
// lands. None of them needs a window.
#pragma once

#include <cstdint>

// Column of a byte's glyph in a player's sheet: A-Z and a-z give 0-25, the five bytes after
// z give 26-30, the umlauts of Windows-1252 26-28; any other byte keeps its signed value.
int32_t letterIndex(char byte);

// The die button where it is drawn; its left column and top row do not count as a hit.
bool isOnDieButton(int32_t x, int32_t y);

enum EndMenuChoice { kEndMenuNone = 0, kEndMenuNewGame = 1, kEndMenuQuit = 2 };
// The two buttons of the winner picture.
int endMenuChoice(int32_t x, int32_t y);

// The sheet column that shows a piece. A name whose first byte selects no column of the
// sheet (a byte outside the sheet, such as ß) shows the question-mark glyph instead, so that
// a piece never goes invisible.
inline constexpr int32_t kFallbackGlyph = '?';
int32_t pieceGlyphColumn(int32_t letter, int32_t sheetColumns);
