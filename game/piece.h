// Where a player's piece stands on the track and which glyph of its sheet shows it. Plain
// data: the record guards no rule, so its fields are read and set directly.
#pragma once

#include <cstdint>

struct Piece {
    int32_t x = 0;
    int32_t y = 0;
    int32_t letter = 0;      // glyph column in the player's sheet
    int32_t trackIndex = 0;  // field on the track, 0 is the start
};
