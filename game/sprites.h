// The drawing operations that copy a whole picture or one cell of a sprite sheet to its place
// on the screen.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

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

// Cell column of a copy made by shrinkGlyphs (shrunk_glyphs.h), at (x, y).
void drawShrunkGlyph(SDL_Surface* target, SDL_Surface* glyphs, int32_t size, int32_t x, int32_t y,
                     int32_t column);
