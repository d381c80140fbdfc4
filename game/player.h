// Where a player's piece stands on the track and which glyph of its sheet shows it.
#pragma once

#include <cstdint>

struct Player {
    int32_t x = 0;
    int32_t y = 0;
    int32_t letter = 0;      // glyph column in the player's sheet
    int32_t sheetY = 0;      // glyph row; always 0
    int32_t trackIndex = 0;  // field on the track, 0 is the start

    void setX(int32_t v) { x = v; }
    void setY(int32_t v) { y = v; }
    void setLetter(int32_t v) { letter = v; }
    void setSheetY(int32_t v) { sheetY = v; }
    void setTrackIndex(int32_t v) { trackIndex = v; }
    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    int32_t getLetter() const { return letter; }
    int32_t getSheetY() const { return sheetY; }
    int32_t getTrackIndex() const { return trackIndex; }
};
