// The game's eight pictures: where they are kept, and their loading at start-up and freeing
// at shutdown, each step reported by its own line.
#pragma once

#include <SDL/SDL.h>

struct Pictures {
    // What every frame is drawn into: SDL's video surface, never freed by the game; or, where
    // the window is enlarged (window_view.h), the board's own surface, shown in window.
    SDL_Surface* screen = nullptr;
    SDL_Surface* window = nullptr;
    SDL_Surface* boardImage = nullptr;
    SDL_Surface* pipsSheet = nullptr;
    SDL_Surface* dieButtonSheet = nullptr;
    SDL_Surface* player1Sheet = nullptr;
    SDL_Surface* player2Sheet = nullptr;
    SDL_Surface* fieldBannerSheet = nullptr;
    SDL_Surface* dieAnimSheet = nullptr;
    SDL_Surface* winnerImage = nullptr;
};

// Called by start-up once the video mode is set: loads every picture in the screen's format,
// printing "<file> geladen" after each, then makes the key colour transparent in the sheets.
// A picture that cannot be loaded ends the process (see loadImage).
void loadPictures(Pictures& pictures);

// The colour that marks the sheets' transparent pixels, in format.
Uint32 keyColour(const SDL_PixelFormat* format);

// Called at shutdown: frees the pictures in the order they were loaded, printing
// "Speicher freigeben (<name>)" after each.
void freePictures(Pictures& pictures);
