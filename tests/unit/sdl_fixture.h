// Helpers shared by the tests: surfaces in the screen's format, pixel access, a scratch
// game folder to run the readers in, and a game state with blank pictures.
#pragma once

#include "game_state.h"

#include <SDL/SDL.h>

#include <string>
#include <vector>

SDL_Surface* newSurface(int width, int height);
Uint32 rgb(Uint8 r, Uint8 g, Uint8 b);
Uint32 pixelAt(SDL_Surface* surface, int x, int y);
void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour);
// True when every pixel of the rectangle has the colour.
bool rectIs(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour);

// A fresh folder with data/ and gfx/ made the working directory for the life of the object.
class ScratchGameFolder {
public:
    ScratchGameFolder();
    ~ScratchGameFolder();
    void write(const std::string& relativePath, const std::string& content);
    std::string read(const std::string& relativePath) const;
    bool exists(const std::string& relativePath) const;
    const std::string& path() const { return root_; }

private:
    std::string root_;
    std::string previous_;
};

// A game state whose pictures are blank sheets of the real sizes, drawn into an 800 x 600
// surface of its own, on the straight track of board_fixture.h; pauses are summed instead of
// slept.
struct TestGame {
    TestGame();
    ~TestGame();
    GameState state;
    static Uint32 pausedMs;
};

