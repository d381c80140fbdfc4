/*
 * Maps a name's byte to a glyph column and a window pixel to the die button or an end-menu button.
 */
#include "board_queries.h"

#include "board_layout.h"

int32_t letterIndex(char byte)
{
    // Read as signed, bytes from 0x80 up are negative and miss both ranges, reaching the switch.
    int32_t value = static_cast<signed char>(byte);
    if (value >= 'A' && value <= 'Z')
        return value - 'A';
    if (value >= 'a' && value <= 127)
        return value - 'a';
    switch (static_cast<unsigned char>(byte)) {
    case 0xC4: case 0xE4: return 26; // Ä ä
    case 0xD6: case 0xF6: return 27; // Ö ö
    case 0xDC: case 0xFC: return 28; // Ü ü
    default: return value;
    }
}

bool isOnDieButton(int32_t x, int32_t y)
{
    return isStrictlyInside(kDieButton, x, y);
}

int endMenuChoice(int32_t x, int32_t y)
{
    if (isStrictlyInside(kNewGameButton, x, y))
        return kEndMenuNewGame;
    if (isStrictlyInside(kQuitButton, x, y))
        return kEndMenuQuit;
    return kEndMenuNone;
}

int32_t pieceGlyphColumn(int32_t letter, int32_t sheetColumns)
{
    if (letter >= 0 && letter < sheetColumns)
        return letter;
    // When the sheet has no column for '?', the piece falls back to column 0.
    return kFallbackGlyph < sheetColumns ? kFallbackGlyph : 0;
}
