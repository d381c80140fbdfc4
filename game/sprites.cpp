// Drawing: whole pictures and sheet cells copied to their places, clipped and bounded.
#include "sprites.h"

#include "board_layout.h"

#include <algorithm>
#include <cstring>

namespace {

// SDL_Rect holds its position as Sint16; values outside would wrap when cast.
bool fitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Rows for player numbers other than 1 and 2 are undefined; those calls draw player 2's row,
// which is harmless and keeps the callers free of checks they never need.
int32_t rowFor(const SheetCells& cells, int32_t player)
{
    return player == 1 ? cells.player1Row : cells.player2Row;
}

// column counts cells from the left, while row is the source's y in pixels as given; int64_t lets
// callers add offsets to int32_t values without overflow.
void blitSheetCell(SDL_Surface* target, SDL_Surface* sheet, const SheetCells& cells,
                   int64_t column, int64_t row, int64_t dstX, int64_t dstY)
{
    int64_t srcX = column * cells.width;
    // A cell whose place does not fit is not drawn at all: column 2000 of cells 30 wide gives srcX
    // 60000, above INT16_MAX.
    if (!fitsInt16(srcX) || !fitsInt16(row) || !fitsInt16(dstX) || !fitsInt16(dstY))
        return;
    SDL_Rect source{Sint16(srcX), Sint16(row), Uint16(cells.width), Uint16(cells.height)};
    // SDL_UpperBlit clips the cell to both surfaces and ignores the destination's size, so a cell
    // partly off the target is cut, not refused.
    SDL_Rect destination{Sint16(dstX), Sint16(dstY), 0, 0};
    SDL_UpperBlit(sheet, &source, target, &destination);
}

} // namespace

// SDL copies an opaque picture of the target's own format with non-temporal stores, which
// leave the frame out of the cache and cost several times a plain copy; the board is such a
// picture and is drawn on every frame, so it is copied row by row here.
static bool copiesPlainly(SDL_Surface* picture, SDL_Surface* target)
{
    const SDL_PixelFormat* from = picture->format;
    const SDL_PixelFormat* to = target->format;
    // No key, alpha or RLE, the same layout both sides, more than 8 bits a pixel so no palette to
    // map, and a clip rectangle covering the whole target, since the row copy clips nothing.
    return !(picture->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL)) &&
           from->BitsPerPixel == to->BitsPerPixel && from->BytesPerPixel == to->BytesPerPixel &&
           from->Rmask == to->Rmask && from->Gmask == to->Gmask && from->Bmask == to->Bmask &&
           from->BitsPerPixel > 8 && target->clip_rect.x == 0 && target->clip_rect.y == 0 &&
           target->clip_rect.w == target->w && target->clip_rect.h == target->h;
}

void drawSurface(SDL_Surface* target, SDL_Surface* picture)
{
    // Otherwise, or when the target cannot be locked, SDL's own blit copies with its clipping.
    if (!copiesPlainly(picture, target) || SDL_LockSurface(target) != 0) {
        SDL_UpperBlit(picture, nullptr, target, nullptr);
        return;
    }
    if (SDL_LockSurface(picture) == 0) {
        // Copies the top-left overlap: an 800-wide picture into a 640-wide 32-bit target gives 640
        // times 4 = 2560 bytes a row.
        size_t rowBytes = size_t(std::min(picture->w, target->w)) * target->format->BytesPerPixel;
        int rows = std::min(picture->h, target->h);
        const Uint8* from = static_cast<const Uint8*>(picture->pixels);
        Uint8* to = static_cast<Uint8*>(target->pixels);
        // Row by row, since either pitch may be wider than its row of pixels.
        for (int row = 0; row < rows; ++row)
            std::memcpy(to + size_t(row) * target->pitch, from + size_t(row) * picture->pitch,
                        rowBytes);
        SDL_UnlockSurface(picture);
    }
    SDL_UnlockSurface(target);
}

void drawDiePips(SDL_Surface* target, SDL_Surface* sheet, int32_t face, int32_t player)
{
    // Face n is column n - 1, on the player's row of the pips table.
    blitSheetCell(target, sheet, kPipsCells, int64_t(face) - 1, rowFor(kPipsCells, player),
                  kPipsPanel.x, kPipsPanel.y);
}

void drawDieButton(SDL_Surface* target, SDL_Surface* sheet, int32_t player)
{
    // Player 1 uses column 0, player 2 column 1.
    blitSheetCell(target, sheet, kDieButtonCells, int64_t(player) - 1, 0, kDieButton.x,
                  kDieButton.y);
}

void drawPlayer1Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY)
{
    // The piece's field point shifted by player 1's own x offset and the shared y offset.
    blitSheetCell(target, sheet, kGlyphCells, letter, sheetY, int64_t(x) + kPiece1OffsetX,
                  int64_t(y) + kPieceOffsetY);
}

void drawPlayer2Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY)
{
    blitSheetCell(target, sheet, kGlyphCells, letter, sheetY, int64_t(x) + kPiece2OffsetX,
                  int64_t(y) + kPieceOffsetY);
}

void drawDieRolling(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                    int32_t frame, int32_t player)
{
    // columnStep moves the die kDieStepWidth pixels at a time across the target; frame is the
    // animation column.
    blitSheetCell(target, sheet, kRollingDieCells, frame, rowFor(kRollingDieCells, player),
                  int64_t(columnStep) * kDieStepWidth, y);
}

void drawDieLanded(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                   int32_t faceColumn, int32_t player)
{
    blitSheetCell(target, sheet, kLandedDieCells, faceColumn, rowFor(kLandedDieCells, player),
                  int64_t(columnStep) * kDieStepWidth, y);
}

void drawWinner(SDL_Surface* target, SDL_Surface* picture)
{
    blitSheetCell(target, picture, kWinnerCells, 0, 0, kWinnerPicture.x, kWinnerPicture.y);
}

void drawFieldBanner(SDL_Surface* target, SDL_Surface* sheet, int32_t column)
{
    blitSheetCell(target, sheet, kBannerCells, column, 0, kBanner.x, kBanner.y);
}

void drawSheetCell(SDL_Surface* target, SDL_Surface* player1Sheet, SDL_Surface* player2Sheet,
                   int32_t player, int32_t x, int32_t y, int32_t column)
{
    // Any player other than 1 or 2 draws nothing here, unlike rowFor's fallback to player 2.
    SDL_Surface* sheet = player == 1 ? player1Sheet : player == 2 ? player2Sheet : nullptr;
    if (!sheet)
        return;
    blitSheetCell(target, sheet, kGlyphCells, column, 0, x, y);
}

void drawShrunkGlyph(SDL_Surface* target, SDL_Surface* glyphs, int32_t size, int32_t x, int32_t y,
                     int32_t column)
{
    // A one-off table of size-by-size cells for the row shrinkGlyphs makes.
    blitSheetCell(target, glyphs, SheetCells{size, size, 0, 0}, column, 0, x, y);
}
