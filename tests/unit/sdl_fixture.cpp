/*
 * Builds the helpers the unit tests share: surfaces made in the video surface's pixel format, read
 * and written through rgb and pixelAt; a scratch folder that is the working directory while it
 * lives; and a TestGame whose pictures are blank surfaces. Each surface helper reads
 * SDL_GetVideoSurface, so a video mode must be set before any of them is called. Relative paths in
 * a test resolve inside the scratch folder until the ScratchGameFolder is destroyed, which returns
 * to the earlier directory and removes the folder.
 */
#include "sdl_fixture.h"

#include "board_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

SDL_Surface* newSurface(int width, int height)
{
    // The new surface has the screen's depth and masks, so its pixels hold the same values rgb
    // returns and pixelAt can compare them directly.
    SDL_PixelFormat* f = SDL_GetVideoSurface()->format;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel,
                                          f->Rmask, f->Gmask, f->Bmask, f->Amask);
    // Filled black, so a new surface starts with known content.
    SDL_FillRect(s, nullptr, rgb(0, 0, 0));
    return s;
}

Uint32 rgb(Uint8 r, Uint8 g, Uint8 b)
{
    return SDL_MapRGB(SDL_GetVideoSurface()->format, r, g, b);
}

Uint32 pixelAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    // Reads 4-byte pixels only. Pitch is in bytes, so pitch / 4 is the row stride in pixels: an
    // 800-wide 32-bit surface has a pitch of 3200, a stride of 800, and (x, y) is read at index y
    // * 800 + x.
    Uint32 value = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    SDL_UnlockSurface(surface);
    return value;
}

void fillRect(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour)
{
    // SDL_Rect holds 16-bit fields, so the ints are narrowed here.
    SDL_Rect r{Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(surface, &r, colour);
}

bool rectIs(SDL_Surface* surface, int x, int y, int w, int h, Uint32 colour)
{
    // Returns false at the first differing pixel. A rectangle of zero width or height gives true.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (pixelAt(surface, i, j) != colour)
                return false;
    return true;
}

ScratchGameFolder::ScratchGameFolder()
{
    // mkdtemp fills in the X's in place, so pattern then holds the path of the folder it made.
    char pattern[] = "/tmp/mox-unit-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    root_ = pattern;
    char cwd[4096];
    // Falls back to "/" if getcwd fails, so the destructor still has a directory to go back to.
    previous_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    // Builds data/ and gfx/ by absolute path, before the folder becomes the working directory.
    std::system(("mkdir -p " + root_ + "/data " + root_ + "/gfx").c_str());
    if (chdir(root_.c_str()) != 0)
        throw std::runtime_error("chdir");
}

ScratchGameFolder::~ScratchGameFolder()
{
    // Leaves the folder before removing it. A failure is only printed, because the destructor does
    // not throw.
    if (chdir(previous_.c_str()) != 0)
        std::perror("chdir");
    std::system(("rm -rf " + root_).c_str());
}

void ScratchGameFolder::write(const std::string& relativePath, const std::string& content)
{
    // Overwrites the file. If the folder is missing, nothing is written and nothing reports it.
    std::ofstream(relativePath, std::ios::binary) << content;
}

std::string ScratchGameFolder::read(const std::string& relativePath) const
{
    // A missing file reads as an empty string.
    std::ifstream in(relativePath, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool ScratchGameFolder::exists(const std::string& relativePath) const
{
    return access(relativePath.c_str(), F_OK) == 0;
}

// Static, so the capture-free pause lambda can add to it. Each TestGame resets it to 0.
Uint32 TestGame::pausedMs = 0;

TestGame::TestGame()
{
    Pictures& p = state.pictures;
    p.screen = newSurface(800, 600);
    p.boardImage = newSurface(800, 600);
    p.pipsSheet = newSurface(600, 200);
    p.dieButtonSheet = newSurface(188, 88);
    // Player sheets are 128 cells of 30 x 30 side by side.
    p.player1Sheet = newSurface(128 * 30, 30);
    p.player2Sheet = newSurface(128 * 30, 30);
    p.fieldBannerSheet = newSurface(813, 192);
    p.dieAnimSheet = newSurface(1500, 308);
    p.winnerImage = newSurface(499, 389);
    pausedMs = 0;
    // Pauses add their milliseconds to pausedMs instead of waiting, so tests read the total waited
    // from there.
    state.pause = [](Uint32 ms) { pausedMs += ms; };
    state.board = straightTrack(19);
}

TestGame::~TestGame()
{
    Pictures& p = state.pictures;
    // Frees the nine surfaces the constructor made, the screen among them.
    for (SDL_Surface* s : {p.screen, p.boardImage, p.pipsSheet, p.dieButtonSheet, p.player1Sheet,
                           p.player2Sheet, p.fieldBannerSheet, p.dieAnimSheet, p.winnerImage})
        SDL_FreeSurface(s);
}
