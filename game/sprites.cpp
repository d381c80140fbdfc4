#include "sprites.h"

#include "board_layout.h"
#include "data_file.h"
#include "report.h"

#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool fitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Rows for player numbers other than 1 and 2 are undefined; those calls draw player 2's row,
// which is harmless and keeps the callers free of checks they never need.
int32_t rowFor(const SheetCells& cells, int32_t player)
{
    return player == 1 ? cells.player1Row : cells.player2Row;
}

void blitSheetCell(SDL_Surface* target, SDL_Surface* sheet, const SheetCells& cells,
                   int64_t column, int64_t row, int64_t dstX, int64_t dstY)
{
    int64_t srcX = column * cells.width;
    if (!fitsInt16(srcX) || !fitsInt16(row) || !fitsInt16(dstX) || !fitsInt16(dstY))
        return;
    SDL_Rect source{Sint16(srcX), Sint16(row), Uint16(cells.width), Uint16(cells.height)};
    SDL_Rect destination{Sint16(dstX), Sint16(dstY), 0, 0};
    SDL_UpperBlit(sheet, &source, target, &destination);
}

// The largest picture file loaded: the biggest sheet takes under 1.5 MB, and a whole window
// of 32-bit pixels as a bitmap under 2 MB.
constexpr size_t kPictureFileLimit = size_t(32) << 20;

[[noreturn]] void failLoad(const char* path, const char* predicate)
{
    exitWithError(std::string(path) + " " + predicate + ": " + SDL_GetError(),
                  std::string("Datei ") + path + " " + predicate);
}

// The picture file, opened only if it is a regular file within the limit, so that a FIFO or a
// device in its place fails the load instead of holding start-up or filling memory.
SDL_RWops* openPicture(const char* path)
{
    DataFile why;
    int fd = openRegularFile(path, O_RDONLY, kPictureFileLimit, why);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        if (fd >= 0)
            close(fd);
        SDL_SetError("%s", causeOf(why, kPictureFileLimit).c_str());
        return nullptr;
    }
    // SDL reads a bitmap row by row; through stdio's own 4 KB buffer that took a read call
    // for every few rows, most of start-up's system calls. One picture is open at a time.
    static char readBuffer[128 << 10];
    std::setvbuf(file, readBuffer, _IOFBF, sizeof readBuffer);
    return SDL_RWFromFP(file, 1);
}

// The pictures are 24-bit and the screen mostly 32-bit. SDL converts between the two pixel
// by pixel through its generic blitter, at about 70 instructions a pixel most of start-up's
// own work; where the screen takes the picture's three bytes in the same or the reverse order,
// moving them into place gives the very same pixels (the unused byte 0, as SDL leaves it) at
// a few instructions a pixel.
enum class ByteOrder { same, reversed, other };

ByteOrder byteOrderBetween(const SDL_Surface* picture, const SDL_Surface* screen)
{
    const SDL_PixelFormat* from = picture->format;
    const SDL_PixelFormat* to = screen->format;
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN || from->BytesPerPixel != 3 || to->BytesPerPixel != 4 ||
        to->Amask != 0 || (picture->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL)) ||
        to->Rmask != 0xFF0000 || to->Gmask != 0xFF00 || to->Bmask != 0xFF ||
        from->Gmask != 0xFF00)
        return ByteOrder::other;
    if (from->Rmask == 0xFF0000 && from->Bmask == 0xFF)
        return ByteOrder::same;
    if (from->Rmask == 0xFF && from->Bmask == 0xFF0000)
        return ByteOrder::reversed;
    return ByteOrder::other;
}

// Each pixel's three bytes are read as the low bytes of one 32-bit load, except the last of a
// row, which may have no byte after it.
template <typename Widen>
void widenRows(const SDL_Surface* picture, SDL_Surface* converted, Widen widen)
{
    const int width = picture->w;
    for (int row = 0; row < picture->h; ++row) {
        const Uint8* pixel = static_cast<const Uint8*>(picture->pixels) + size_t(row) * picture->pitch;
        Uint32* into = reinterpret_cast<Uint32*>(static_cast<Uint8*>(converted->pixels) +
                                                 size_t(row) * converted->pitch);
        int x = 0;
        for (; x + 1 < width; ++x, pixel += 3) {
            Uint32 bytes;
            std::memcpy(&bytes, pixel, sizeof bytes);
            into[x] = widen(bytes);
        }
        if (x < width)
            into[x] = widen(Uint32(pixel[0]) | Uint32(pixel[1]) << 8 | Uint32(pixel[2]) << 16);
    }
}

SDL_Surface* convertSurface(SDL_Surface* picture, SDL_Surface* screen)
{
    ByteOrder order = byteOrderBetween(picture, screen);
    if (order == ByteOrder::other)
        return SDL_ConvertSurface(picture, screen->format, screen->flags);
    const SDL_PixelFormat* to = screen->format;
    SDL_Surface* converted = SDL_CreateRGBSurface(screen->flags, picture->w, picture->h, 32,
                                                  to->Rmask, to->Gmask, to->Bmask, 0);
    if (!converted)
        return nullptr;
    const bool pictureLocked = SDL_LockSurface(picture) == 0;
    if (!pictureLocked || SDL_LockSurface(converted) != 0) {
        // SDL's converter then does it, on a picture that is not left locked.
        if (pictureLocked)
            SDL_UnlockSurface(picture);
        SDL_FreeSurface(converted);
        return SDL_ConvertSurface(picture, screen->format, screen->flags);
    }
    if (order == ByteOrder::same)
        widenRows(picture, converted, [](Uint32 bytes) { return bytes & 0xFFFFFF; });
    else
        widenRows(picture, converted, [](Uint32 bytes) { return __builtin_bswap32(bytes) >> 8; });
    SDL_UnlockSurface(converted);
    SDL_UnlockSurface(picture);
    SDL_SetClipRect(converted, &picture->clip_rect);
    return converted;
}

SDL_Surface* convertToScreen(const char* path, SDL_Surface* loaded)
{
    if (!loaded)
        failLoad(path, "konnte nicht geladen werden");
    SDL_Surface* screen = SDL_GetVideoSurface();
    SDL_Surface* converted = screen ? convertSurface(loaded, screen) : nullptr;
    SDL_FreeSurface(loaded);
    if (!converted)
        failLoad(path, "konnte nicht ins Bildschirmformat konvertiert werden");
    return converted;
}

} // namespace

SDL_Surface* loadImage(const char* path)
{
    SDL_RWops* file = openPicture(path);
    return convertToScreen(path, file ? IMG_Load_RW(file, 1) : nullptr);
}

SDL_Surface* loadBitmap(const char* path)
{
    SDL_RWops* file = openPicture(path);
    return convertToScreen(path, file ? SDL_LoadBMP_RW(file, 1) : nullptr);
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
    blitSheetCell(target, sheet, kPipsCells, int64_t(face) - 1, rowFor(kPipsCells, player),
                  kPipsPanel.x, kPipsPanel.y);
}

void drawDieButton(SDL_Surface* target, SDL_Surface* sheet, int32_t player)
{
    blitSheetCell(target, sheet, kDieButtonCells, int64_t(player) - 1, 0, kDieButton.x,
                  kDieButton.y);
}

void drawPlayer1Piece(SDL_Surface* target, SDL_Surface* sheet, int32_t x, int32_t y,
                      int32_t letter, int32_t sheetY)
{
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
    SDL_Surface* sheet = player == 1 ? player1Sheet : player == 2 ? player2Sheet : nullptr;
    if (!sheet)
        return;
    blitSheetCell(target, sheet, kGlyphCells, column, 0, x, y);
}

namespace {

Uint32 pixelOf(const SDL_Surface* s, int x, int y)
{
    const Uint8* at = static_cast<const Uint8*>(s->pixels) + size_t(y) * s->pitch +
                      size_t(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *at;
    case 2: { Uint16 v; std::memcpy(&v, at, 2); return v; }
    case 3: return SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32(at[0] | at[1] << 8 | at[2] << 16)
                                                     : Uint32(at[2] | at[1] << 8 | at[0] << 16);
    default: { Uint32 v; std::memcpy(&v, at, 4); return v; }
    }
}

void setPixel(SDL_Surface* s, int x, int y, Uint32 value)
{
    Uint8* at = static_cast<Uint8*>(s->pixels) + size_t(y) * s->pitch +
                size_t(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: *at = Uint8(value); break;
    case 2: { Uint16 v = Uint16(value); std::memcpy(at, &v, 2); break; }
    case 3:
        for (int i = 0; i < 3; ++i)
            at[SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : 2 - i] = Uint8(value >> (8 * i));
        break;
    default: std::memcpy(at, &value, 4); break;
    }
}

// Pixel (x, y) of a size x size cell: the mean of the opaque pixels of the 30 x 30 cell at
// cellX that it covers, or the key where they are fewer than half.
Uint32 shrunkPixel(const SDL_Surface* sheet, Uint32 key, int cellX, int size, int x, int y)
{
    const int cell = kGlyphCells.width;
    int x0 = x * cell / size, x1 = std::max((x + 1) * cell / size, x0 + 1);
    int y0 = y * cell / size, y1 = std::max((y + 1) * cell / size, y0 + 1);
    Uint32 r = 0, g = 0, b = 0, opaque = 0;
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            Uint32 value = pixelOf(sheet, cellX + sx, sy);
            if (value == key || (sheet->format->Amask && !(value & sheet->format->Amask)))
                continue;
            Uint8 pr, pg, pb;
            SDL_GetRGB(value, sheet->format, &pr, &pg, &pb);
            r += pr, g += pg, b += pb, ++opaque;
        }
    if (opaque == 0 || 2 * opaque < Uint32((x1 - x0) * (y1 - y0)))
        return key;
    Uint32 mean = SDL_MapRGB(sheet->format, Uint8(r / opaque), Uint8(g / opaque),
                             Uint8(b / opaque));
    // A mean that hits the key exactly must not turn transparent.
    return mean == key ? mean ^ 1 : mean;
}

} // namespace

SDL_Surface* shrinkGlyphs(SDL_Surface* sheet, int32_t size, Uint32 key)
{
    const int cell = kGlyphCells.width;
    const int columns = sheet->w / cell;
    if (size < 1 || size >= cell || columns < 1 || sheet->h < kGlyphCells.height)
        return nullptr;
    const SDL_PixelFormat* f = sheet->format;
    SDL_Surface* glyphs = SDL_CreateRGBSurface(SDL_SWSURFACE, columns * size, size,
                                               f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                               f->Amask);
    if (!glyphs)
        return nullptr;
    if (f->palette)
        SDL_SetColors(glyphs, f->palette->colors, 0, f->palette->ncolors);
    if (SDL_LockSurface(sheet) != 0) {
        SDL_FreeSurface(glyphs);
        return nullptr;
    }
    SDL_LockSurface(glyphs);  // a software surface: never fails
    for (int column = 0; column < columns; ++column)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                setPixel(glyphs, column * size + x, y,
                         shrunkPixel(sheet, key, column * cell, size, x, y));
    SDL_UnlockSurface(glyphs);
    SDL_UnlockSurface(sheet);
    SDL_SetColorKey(glyphs, SDL_SRCCOLORKEY, key);
    return glyphs;
}

void drawShrunkGlyph(SDL_Surface* target, SDL_Surface* glyphs, int32_t size, int32_t x, int32_t y,
                     int32_t column)
{
    blitSheetCell(target, glyphs, SheetCells{size, size, 0, 0}, column, 0, x, y);
}
