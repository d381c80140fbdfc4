// The board shown in the window, at its own size or enlarged by a whole factor.
#include "window_view.h"

#include "board_layout.h"

#include <cstring>

namespace {

int factorOf(const Pictures& p)
{
    // The factor is recovered from the widths: a 1600-wide window over the 800-wide board gives 2.
    // Without a separate window it is 1.
    return p.window ? p.window->w / p.screen->w : 1;
}

// Each pixel of from becomes a factor x factor block of to: a row is widened once, then
// copied to the rows below it.
void enlarge(SDL_Surface* from, SDL_Surface* to, int factor)
{
    const int bytes = from->format->BytesPerPixel;
    // The length of one widened row, without pitch padding: for example 800 × 2 × 4 = 6400 bytes.
    const size_t rowBytes = size_t(from->w) * factor * bytes;
    for (int y = 0; y < from->h; ++y) {
        const Uint8* source = static_cast<const Uint8*>(from->pixels) + size_t(y) * from->pitch;
        // Board row y fills window rows y × factor to y × factor + factor - 1. This is the first
        // of them.
        Uint8* first = static_cast<Uint8*>(to->pixels) + size_t(y) * factor * to->pitch;
        // 32-bit pixels are copied as whole words. Other depths are copied byte-wise with memcpy.
        if (bytes == 4) {
            const Uint32* pixel = reinterpret_cast<const Uint32*>(source);
            Uint32* into = reinterpret_cast<Uint32*>(first);
            for (int x = 0; x < from->w; ++x)
                for (int k = 0; k < factor; ++k)
                    *into++ = pixel[x];
        } else {
            Uint8* into = first;
            for (int x = 0; x < from->w; ++x)
                for (int k = 0; k < factor; ++k, into += bytes)
                    std::memcpy(into, source + size_t(x) * bytes, bytes);
        }
        // The block's remaining rows repeat the already widened first row.
        for (int k = 1; k < factor; ++k)
            std::memcpy(first + size_t(k) * to->pitch, first, rowBytes);
    }
}

} // namespace

bool openWindow(Pictures& p, int factor)
{
    if (factor > 1) {
        SDL_Surface* window = SDL_SetVideoMode(kWindowWidth * factor, kWindowHeight * factor, 0, 0);
        const SDL_PixelFormat* f = window ? window->format : nullptr;
        // The board shares the window's format, so enlarge copies pixels unchanged, without
        // conversion.
        SDL_Surface* board = f ? SDL_CreateRGBSurface(SDL_SWSURFACE, kWindowWidth, kWindowHeight,
                                                      f->BitsPerPixel, f->Rmask, f->Gmask,
                                                      f->Bmask, f->Amask)
                               : nullptr;
        if (board) {
            // A palettized board gets the window's palette, so that its indices mean the same
            // colors.
            if (f->palette)
                SDL_SetColors(board, f->palette->colors, 0, f->palette->ncolors);
            p.window = window;
            p.screen = board;
            return true;
        }
    }
    // Reached at factor 1 or when the large window or its board could not be made.
    p.window = nullptr;
    p.screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, 0);
    return p.screen != nullptr;
}

void closeWindow(Pictures& p)
{
    if (!p.window)
        return;
    // Only the board is freed. screen then points at the window surface, as at factor 1.
    SDL_FreeSurface(p.screen);
    p.screen = p.window;
    p.window = nullptr;
}

void showFrame(const Pictures& p)
{
    if (!p.window) {
        SDL_UpdateRect(p.screen, 0, 0, 0, 0);
        return;
    }
    // A window that cannot be locked skips this frame's display.
    if (SDL_LockSurface(p.window) != 0)
        return;
    enlarge(p.screen, p.window, factorOf(p));
    SDL_UnlockSurface(p.window);
    SDL_UpdateRect(p.window, 0, 0, 0, 0);
}

int32_t boardCoordinate(const Pictures& p, int32_t windowCoordinate)
{
    // For example, at factor 2 window x 1001 becomes board x 500.
    return windowCoordinate / factorOf(p);
}
