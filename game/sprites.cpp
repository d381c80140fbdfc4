#include "sprites.h"

#include "console.h"

#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace {

struct CellGeometry {
    int width, height;
    int row1, row2;  // source y of player 1's and player 2's row
};

constexpr CellGeometry kPips{100, 100, 0, 100};
constexpr CellGeometry kDieButton{94, 88, 0, 0};
constexpr CellGeometry kRollingDie{75, 77, 0, 77};
constexpr CellGeometry kLandedDie{75, 77, 154, 231};
constexpr CellGeometry kBanner{271, 192, 0, 0};
constexpr CellGeometry kWinner{499, 389, 0, 0};

constexpr int kDieButtonX = 635, kDieButtonY = 198;
constexpr int kPipsX = 620, kPipsY = 340;
constexpr int kBannerX = 264, kBannerY = 204;
constexpr int kWinnerX = 150, kWinnerY = 105;
constexpr int kPiece1OffsetX = 15, kPiece2OffsetX = 55, kPieceOffsetY = 40;
constexpr int kDieStepWidth = 10;

bool fitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Rows for player numbers other than 1 and 2 are undefined; those calls draw player 2's row,
// which is harmless and keeps the callers free of checks they never need.
int rowFor(const CellGeometry& g, int32_t player) { return player == 1 ? g.row1 : g.row2; }

void blitCell(SDL_Surface* target, SDL_Surface* sheet, int64_t srcX, int64_t srcY,
              int width, int height, int64_t dstX, int64_t dstY)
{
    if (!fitsInt16(srcX) || !fitsInt16(srcY) || !fitsInt16(dstX) || !fitsInt16(dstY))
        return;
    SDL_Rect source{Sint16(srcX), Sint16(srcY), Uint16(width), Uint16(height)};
    SDL_Rect destination{Sint16(dstX), Sint16(dstY), 0, 0};
    SDL_UpperBlit(sheet, &source, target, &destination);
}

void blitSheetCell(SDL_Surface* target, SDL_Surface* sheet, const CellGeometry& g,
                   int64_t column, int row, int64_t dstX, int64_t dstY)
{
    blitCell(target, sheet, column * g.width, row, g.width, g.height, dstX, dstY);
}

void failLoad(std::FILE* log, const char* path, const char* predicate)
{
    std::fprintf(stderr, "%s %s: %s\n", path, predicate, SDL_GetError());
    if (log) {
        std::fprintf(log, "Datei %s %s\n", path, predicate);
        std::fflush(log);
        std::fclose(log);
    }
    std::exit(1);
}

SDL_Surface* convertToScreen(std::FILE* log, const char* path, SDL_Surface* loaded)
{
    if (!loaded)
        failLoad(log, path, "konnte nicht geladen werden");
    SDL_Surface* screen = SDL_GetVideoSurface();
    SDL_Surface* converted =
        screen ? SDL_ConvertSurface(loaded, screen->format, screen->flags) : nullptr;
    SDL_FreeSurface(loaded);
    if (!converted)
        failLoad(log, path, "konnte nicht ins Bildschirmformat konvertiert werden");
    if (log)
        std::fclose(log);
    return converted;
}

} // namespace

SDL_Surface* loadImage(const char* path)
{
    std::FILE* log = std::fopen(kLogPath, "a");
    return convertToScreen(log, path, IMG_Load(path));
}

SDL_Surface* loadBitmap(const char* path)
{
    std::FILE* log = std::fopen(kLogPath, "a");
    return convertToScreen(log, path, SDL_LoadBMP_RW(SDL_RWFromFile(path, "rb"), 1));
}

// SDL copies an opaque picture of the target's own format with non-temporal stores, which
// leave the frame out of the cache and cost several times a plain copy; the board is such a
// picture and is drawn on every frame, so it is copied row by row here.
static bool copiesPlainly(SDL_Surface* picture, SDL_Surface* target)
{
    const SDL_PixelFormat* from = picture->format;
    const SDL_PixelFormat* to = target->format;
    return !(picture->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL)) &&
           from->BitsPerPixel == to->BitsPerPixel && from->BytesPerPixel == to->BytesPerPixel &&
           from->Rmask == to->Rmask && from->Gmask == to->Gmask && from->Bmask == to->Bmask &&
           from->BitsPerPixel > 8 && target->clip_rect.x == 0 && target->clip_rect.y == 0 &&
           target->clip_rect.w == target->w && target->clip_rect.h == target->h;
}

void drawSurface(SDL_Surface* target, SDL_Surface* picture)
{
    if (!copiesPlainly(picture, target) || SDL_LockSurface(target) != 0) {
        SDL_UpperBlit(picture, nullptr, target, nullptr);
        return;
    }
    if (SDL_LockSurface(picture) == 0) {
        size_t rowBytes = size_t(std::min(picture->w, target->w)) * target->format->BytesPerPixel;
        int rows = std::min(picture->h, target->h);
        const Uint8* from = static_cast<const Uint8*>(picture->pixels);
        Uint8* to = static_cast<Uint8*>(target->pixels);
        for (int row = 0; row < rows; ++row)
            std::memcpy(to + size_t(row) * target->pitch, from + size_t(row) * picture->pitch,
                        rowBytes);
        SDL_UnlockSurface(picture);
    }
    SDL_UnlockSurface(target);
}

void drawDiePips(SDL_Surface* target, SDL_Surface* sheet, int32_t face, int32_t player)
{
    blitSheetCell(target, sheet, kPips, int64_t(face) - 1, rowFor(kPips, player), kPipsX, kPipsY);
}

void drawDieButton(SDL_Surface* target, SDL_Surface* sheet, int32_t player)
{
    blitSheetCell(target, sheet, kDieButton, int64_t(player) - 1, 0, kDieButtonX, kDieButtonY);
}

void drawPlayer1Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY)
{
    blitCell(target, sheet, int64_t(letter) * kGlyphSize, sheetY, kGlyphSize, kGlyphSize,
             int64_t(x) + kPiece1OffsetX, int64_t(y) + kPieceOffsetY);
}

void drawPlayer2Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY)
{
    blitCell(target, sheet, int64_t(letter) * kGlyphSize, sheetY, kGlyphSize, kGlyphSize,
             int64_t(x) + kPiece2OffsetX, int64_t(y) + kPieceOffsetY);
}

void drawDieRolling(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                    int32_t frame, int32_t player)
{
    blitSheetCell(target, sheet, kRollingDie, frame, rowFor(kRollingDie, player),
                  int64_t(columnStep) * kDieStepWidth, y);
}

void drawDieLanded(SDL_Surface* target, SDL_Surface* sheet, int32_t columnStep, int32_t y,
                   int32_t faceColumn, int32_t player)
{
    blitSheetCell(target, sheet, kLandedDie, faceColumn, rowFor(kLandedDie, player),
                  int64_t(columnStep) * kDieStepWidth, y);
}

void drawWinner(SDL_Surface* target, SDL_Surface* picture)
{
    blitSheetCell(target, picture, kWinner, 0, 0, kWinnerX, kWinnerY);
}

void drawFieldBanner(SDL_Surface* target, SDL_Surface* sheet, int32_t column)
{
    blitSheetCell(target, sheet, kBanner, column, 0, kBannerX, kBannerY);
}

void drawSheetCell(SDL_Surface* target, SDL_Surface* player1Sheet, SDL_Surface* player2Sheet,
                   int32_t player, int32_t x, int32_t y, int32_t column)
{
    SDL_Surface* sheet = player == 1 ? player1Sheet : player == 2 ? player2Sheet : nullptr;
    if (!sheet)
        return;
    blitCell(target, sheet, int64_t(column) * kGlyphSize, 0, kGlyphSize, kGlyphSize, x, y);
}
