// Unit tests run under SDL's dummy video driver with a 32-bit screen, so that drawing can be
// checked pixel by pixel without a display.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    testing::InitGoogleTest(&argc, argv);
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(800, 600, 32, SDL_SWSURFACE)) {
        std::fprintf(stderr, "SDL dummy video: %s\n", SDL_GetError());
        return 1;
    }
    int result = RUN_ALL_TESTS();
    SDL_Quit();
    return result;
}
