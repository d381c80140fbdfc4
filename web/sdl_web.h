// Included before every game source of the browser build: what emscripten's SDL 1.2 headers
// declare differently from SDL 1.2 itself.
#pragma once

#include <SDL/SDL.h>

#include <cstdio>

// Emscripten's header wants an SDL_bool where SDL 1.2 takes an int; the stream itself is made
// by the page's SDL overrides (sdl_overrides_web.js).
inline SDL_RWops* SDL_RWFromFP(std::FILE* fp, int autoclose)
{
    return SDL_RWFromFP(static_cast<void*>(fp), autoclose ? SDL_TRUE : SDL_FALSE);
}
