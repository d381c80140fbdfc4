#include "board_queries.h"

#include "board_layout.h"

#include <algorithm>

int32_t letterIndex(char byte)
{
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

static bool matchesOneOf(size_t fieldsCompared, int32_t x, int32_t y,
                         const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    size_t count = std::min({fieldsCompared, xs.size(), ys.size()});
    for (size_t i = 0; i < count; ++i)
        if (xs[i] == x && ys[i] == y)
            return true;
    return false;
}

bool isOnRedField(int32_t x, int32_t y, std::vector<int32_t> xs, std::vector<int32_t> ys)
{
    return matchesOneOf(3, x, y, xs, ys);
}

bool isOnBlueField(int32_t x, int32_t y, std::vector<int32_t> xs, std::vector<int32_t> ys)
{
    return matchesOneOf(2, x, y, xs, ys);
}

int32_t pieceGlyphColumn(int32_t letter, int32_t sheetColumns)
{
    if (letter >= 0 && letter < sheetColumns)
        return letter;
    return kFallbackGlyph < sheetColumns ? kFallbackGlyph : 0;
}
