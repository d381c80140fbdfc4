// Glyphs shrunk pixel by pixel, keeping their round outline.
#include "shrunk_glyphs.h"

#include "board_layout.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads one pixel of a locked surface as a value in its format; three-byte pixels are put together
// byte by byte, in the machine's byte order.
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

// Writes value back in the very layout pixelOf reads, only its low BytesPerPixel bytes.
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
    // Source span of output pixel x: with cells 30 wide and size 20, x 1 covers columns 1 to 2
    // (30/20 = 1, 60/20 = 3).
    int x0 = x * cell / size, x1 = std::max((x + 1) * cell / size, x0 + 1);
    int y0 = y * cell / size, y1 = std::max((y + 1) * cell / size, y0 + 1);
    Uint32 r = 0, g = 0, b = 0, opaque = 0;
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            Uint32 value = pixelOf(sheet, cellX + sx, sy);
            // Transparent: the key itself, or where the format has alpha, alpha 0.
            if (value == key || (sheet->format->Amask && !(value & sheet->format->Amask)))
                continue;
            Uint8 pr, pg, pb;
            SDL_GetRGB(value, sheet->format, &pr, &pg, &pb);
            r += pr, g += pg, b += pb, ++opaque;
        }
    // At least half the span must be opaque: 2 of 4 keeps the pixel, 1 of 4 makes it the key;
    // opaque 0 also keeps the division below from zero.
    if (opaque == 0 || 2 * opaque < Uint32((x1 - x0) * (y1 - y0)))
        return key;
    Uint32 mean = SDL_MapRGB(sheet->format, Uint8(r / opaque), Uint8(g / opaque),
                             Uint8(b / opaque));
    // A mean that hits the key exactly must not turn transparent.
    return mean == key ? mean ^ 1 : mean;
}

} // namespace

// One output cell per whole glyph column of the sheet, side by side in one row size high, in the
// sheet's own format.
SDL_Surface* shrinkGlyphs(SDL_Surface* sheet, int32_t size, Uint32 key)
{
    const int cell = kGlyphCells.width;
    const int columns = sheet->w / cell;
    // Cells 30 wide on a sheet 95 wide give 3 columns; the last 5 pixels are left out.
    if (size < 1 || size >= cell || columns < 1 || sheet->h < kGlyphCells.height)
        return nullptr;
    const SDL_PixelFormat* f = sheet->format;
    SDL_Surface* glyphs = SDL_CreateRGBSurface(SDL_SWSURFACE, columns * size, size,
                                               f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                               f->Amask);
    if (!glyphs)
        return nullptr;
    // A palette sheet's colours are copied, so pixel values and the key mean the same in the copy.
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
    // Pixels shrunkPixel set to key are skipped when the copy is drawn.
    SDL_SetColorKey(glyphs, SDL_SRCCOLORKEY, key);
    return glyphs;
}
