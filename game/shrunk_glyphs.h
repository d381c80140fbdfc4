// A player's glyphs made smaller, for a winner's name too long for its plate.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// Row 0 of a player's glyph sheet with every 30 x 30 cell shrunk to size x size, for a
// winner's name too long for its plate at full size. Each pixel is the mean of the opaque
// pixels it covers, or the sheet's key colour where fewer than half are opaque, so the chips
// keep their round outline; a pixel whose alpha is 0 counts as transparent too (the browser's
// SDL makes keyed pixels so). Null when size is not below 30 or the copy cannot be made; the
// caller frees it.
SDL_Surface* shrinkGlyphs(SDL_Surface* sheet, int32_t size, Uint32 key);
