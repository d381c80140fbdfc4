// Loading the game's pictures in the screen's pixel format, and the drawing operations that
// copy a whole picture or one cell of a sprite sheet to its place on the screen.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// Both end the process with exit status 1 when the picture cannot be loaded or converted,
// after a line on standard error and one in data/log.txt; they never return null.
// They convert to the format of the current video surface, so the video mode must be set.
SDL_Surface* loadImage(const char* path);   // any format SDL_image reads
SDL_Surface* loadBitmap(const char* path);  // Windows bitmaps, with SDL's own reader

// Every cell lands where its caller expects it regardless of the sheets' size: what falls
// outside the sheet or the target is clipped away, a cell or point that does not fit the
// 16-bit rectangle fields is not drawn at all.
void drawSurface(SDL_Surface* target, SDL_Surface* picture);
void drawDiePips(SDL_Surface* target, SDL_Surface* sheet, int32_t face, int32_t player);
void drawDieButton(SDL_Surface* target, SDL_Surface* sheet, int32_t player);
void drawPlayer1Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY);
void drawPlayer2Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY);
void drawDieRolling(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                    int32_t frame, int32_t player);
void drawDieLanded(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                   int32_t faceColumn, int32_t player);
void drawWinner(SDL_Surface* target, SDL_Surface* picture);
void drawFieldBanner(SDL_Surface* target, SDL_Surface* sheet, int32_t column);
void drawSheetCell(SDL_Surface* target, SDL_Surface* player1Sheet, SDL_Surface* player2Sheet,
                   int32_t player, int32_t x, int32_t y, int32_t column);

// Row 0 of a player's glyph sheet with every 30 x 30 cell shrunk to size x size, for a
// winner's name too long for its plate at full size. Each pixel is the mean of the opaque
// pixels it covers, or the sheet's key colour where fewer than half are opaque, so the chips
// keep their round outline; a pixel whose alpha is 0 counts as transparent too (the browser's
// SDL makes keyed pixels so). Null when size is not below 30 or the copy cannot be made; the
// caller frees it.
SDL_Surface* shrinkGlyphs(SDL_Surface* sheet, int32_t size, Uint32 key);
// Cell column of such a copy, at (x, y).
void drawShrunkGlyph(SDL_Surface* target, SDL_Surface* glyphs, int32_t size, int32_t x, int32_t y,
                     int32_t column);
