// A picture converted to the screen's pixel format once it is loaded.
#pragma once

#include <SDL/SDL.h>

// Called by the loaders: a new surface of the picture in screen's format, with the very
// pixels SDL_ConvertSurface gives; null when it cannot be made. The picture stays the caller's.
SDL_Surface* convertSurface(SDL_Surface* picture, SDL_Surface* screen);
