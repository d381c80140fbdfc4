// The game window's class, caption and icon, set before the window exists.
#include "window_identity.h"

#include "window_icon_bmp.h"

#include <SDL/SDL.h>

#include <cstdlib>

void setWindowClass()
{
    // Read by SDL's X11 driver (and by SDL 2 under sdl12-compat) for both halves of WM_CLASS.
    setenv("SDL_VIDEO_X11_WMCLASS", "MOX", 1);
}

void setWindowCaptionAndIcon(const char* caption)
{
    SDL_WM_SetCaption(caption, nullptr);
    // Built into the program, so the game folder holds no picture it could miss. A window
    // without its icon is still a window: a failure here is not worth a refused start.
    SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(kWindowIconBmp, sizeof kWindowIconBmp), 1);
    if (!icon)
        return;
    // A picture with a palette whose first entry is the icon's transparent surround.
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, 0);
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}
