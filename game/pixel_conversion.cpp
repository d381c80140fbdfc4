// A loaded picture converted to the screen's pixel format, 24-bit pictures to a 32-bit screen
// by moving their bytes into place.
#include "pixel_conversion.h"

#include <cstring>

namespace {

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

} // namespace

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

