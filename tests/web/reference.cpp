// What the native game shows and writes, for the browser tests to compare the page with:
//   web_reference frame GAME_FOLDER OUTPUT [DIE...]
//     the frame of a pass after the given die results (the game's own readers, pictures,
//     moves and drawing, under SDL's dummy driver), as 800 x 600 RGB bytes;
//   web_reference players OUTPUT NAME1 NAME2
//     data/player.dat as the launcher writes it for two names typed in UTF-8.
#include "board_data.h"
#include "catch_up.h"
#include "frames.h"
#include "new_game.h"
#include "pictures.h"

#include "PlayerFile.h"
#include "win1252.h"

#include <SDL/SDL.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: web_reference frame GAME_FOLDER OUTPUT [DIE...]\n"
                         "       web_reference players OUTPUT NAME1 NAME2\n");
    return 2;
}

void noPause(Uint32) {}

int frame(const char* folder, const char* output, int dieCount, char** dice)
{
    if (chdir(folder) != 0) {
        std::perror(folder);
        return 1;
    }
    const CoordinateLists track = readCoords();
    const CoordinateLists blue = readBlueFields();
    const CoordinateLists red = readRedFields();
    const PlayerNames players = readPlayers();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    GameState state;
    state.pause = noPause;
    state.pictures.screen = SDL_SetVideoMode(800, 600, 32, 0);
    if (!state.pictures.screen)
        return 1;
    state.board = boardOf(track, red, blue);
    givePlayers(state, players);
    loadPictures(state.pictures);
    resetGame(state);
    // Where the die results the page's transcript reported leave the game, without playing
    // them: the same frame as playing them (tests/unit/catch_up_test.cpp).
    std::vector<int32_t> rolled;
    for (int i = 0; i < dieCount; ++i)
        rolled.push_back(std::atoi(dice[i]));
    catchUp(state, rolled);
    drawBoardFrame(state);
    drawWinnerOverlay(state);

    SDL_Surface* screen = state.pictures.screen;
    std::string rgb;
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) {
            Uint32 pixel = static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
            Uint8 r, g, b;
            SDL_GetRGB(pixel, screen->format, &r, &g, &b);
            rgb += char(r);
            rgb += char(g);
            rgb += char(b);
        }
    SDL_UnlockSurface(screen);
    std::ofstream(output, std::ios::binary) << rgb;
    freePictures(state.pictures);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "frame" && argc >= 4)
        return frame(argv[2], argv[3], argc - 4, argv + 4);
    if (mode == "players" && argc == 5)
        return writePlayerFile(argv[2], utf8ToWin1252(argv[3]),
                               utf8ToWin1252(argv[4])) ? 0 : 1;
    return usage();
}
