/* The floor for the game's start-up: the least a program can do to show the same window with
   the same board picture. Run in the game's folder. */
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <stdio.h>

int main(void)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* screen = SDL_SetVideoMode(800, 600, 0, 0);
    if (!screen) {
        fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("MOX ~ Das Tolomax", NULL);
    SDL_Surface* loaded = IMG_Load("gfx/map.JPG");
    SDL_Surface* board = loaded ? SDL_DisplayFormat(loaded) : NULL;
    if (!board) {
        fprintf(stderr, "gfx/map.JPG: %s\n", SDL_GetError());
        return 1;
    }
    SDL_BlitSurface(board, NULL, screen, NULL);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    SDL_FreeSurface(loaded);
    SDL_FreeSurface(board);
    SDL_Quit();
    return 0;
}
