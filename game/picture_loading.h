// Loading the game's pictures in the screen's pixel format.
#pragma once

#include <SDL/SDL.h>

// Both end the process with exit status 1 when the picture cannot be loaded or converted,
// after a line on standard error and one in data/log.txt; they never return null.
// They convert to the format of the current video surface, so the video mode must be set.
SDL_Surface* loadImage(const char* path);   // any format SDL_image reads
SDL_Surface* loadBitmap(const char* path);  // Windows bitmaps, with SDL's own reader
