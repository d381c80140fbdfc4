// The game's own work against plain floors, in one process each:
//   mox_bench pass GAME_FOLDER     one loop pass (events, frame, update; no pause) against a
//                                  copy of one 800 x 600 x 4 frame's bytes, and for the
//                                  reasons SDL's own board copy plus update, and the update
//   mox_bench reader COORDS_FILE   readCoords on the file against reading it and converting
//                                  its numbers with strtol
// Prints "name value unit" lines: medians over repeated batches.
#include "board_data.h"
#include "game_loop.h"
#include "game_state.h"
#include "pictures.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the game's progress lines out of the figures.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

// Median over batches of the time of one call, in microseconds.
template <typename Work>
double medianMicroseconds(int batches, int perBatch, Work work)
{
    std::vector<double> times;
    for (int b = 0; b < batches; ++b) {
        auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i)
            work();
        std::chrono::duration<double, std::micro> took = Clock::now() - start;
        times.push_back(took.count() / perBatch);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

void noPause(Uint32) {}

int benchPass(const char* folder)
{
    if (chdir(folder) != 0) {
        std::perror(folder);
        return 1;
    }
    GameState state;
    {
        QuietStdout quiet;
        readCoords();
        readBlueFields();
        readRedFields();
        readPlayers();
        if (SDL_Init(SDL_INIT_VIDEO) < 0 ||
            !(state.pictures.screen = SDL_SetVideoMode(800, 600, 0, 0))) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return 1;
        }
        loadPictures(state.pictures);
        resetGame(state);
    }
    state.pause = noPause;
    // A game in progress: the pips panel and the landed die are shown as well.
    state.dieValue = 4;
    state.dieColumn = kDieRestColumn;
    for (int i = 0; i < 50; ++i)
        runPass(state);
    double pass = medianMicroseconds(21, 100, [&] { runPass(state); });
    // A pass after something changed (here the turn) draws and shows the whole frame.
    double drawingPass = medianMicroseconds(21, 100, [&] {
        ++state.turn.rollCount;
        runPass(state);
    });
    // What SDL alone needs for a full-window frame: the board copied and the window updated.
    SDL_Surface* screen = state.pictures.screen;
    double sdlFrame = medianMicroseconds(21, 100, [&] {
        SDL_BlitSurface(state.pictures.boardImage, nullptr, screen, nullptr);
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    });
    double update = medianMicroseconds(21, 100, [&] { SDL_UpdateRect(screen, 0, 0, 0, 0); });

    const size_t frameBytes = 800 * 600 * 4;
    std::vector<unsigned char> from(frameBytes, 1), to(frameBytes);
    double copy = medianMicroseconds(21, 100, [&] {
        std::memcpy(to.data(), from.data(), frameBytes);
        keep(to.data());
    });
    std::printf("pass %.1f us\ndrawing_pass %.1f us\nsdl_frame %.1f us\nupdate %.1f us\nframe_copy %.1f us\n"
                "screen_bpp %d\n", pass, drawingPass, sdlFrame, update, copy, screen->format->BitsPerPixel);
    SDL_Quit();
    return 0;
}

// The floor: the same file read whole, every number converted and nothing kept.
long long convertOnly(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        std::exit(1);
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    long long sum = 0;
    const char* p = text.c_str();
    char* end;
    for (long value = std::strtol(p, &end, 10); end != p; value = std::strtol(p, &end, 10)) {
        sum += value;
        p = end;
    }
    return sum;
}

int benchReader(const char* coordsFile)
{
    // readCoords reads data/coords.dat of the working folder.
    char folder[] = "/tmp/mox-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0 || mkdir("data", 0700) != 0 ||
        symlink(coordsFile, kTrackPath) != 0) {
        std::perror("reader folder");
        return 1;
    }
    size_t fields = 0;
    double reader = medianMicroseconds(7, 1, [&] {
        QuietStdout quiet;
        clearBoardData();
        readCoords();
        fields = trackX.size();
    });
    long long sum = 0;
    double floor = medianMicroseconds(7, 1, [&] { sum += convertOnly(kTrackPath); });
    keep(&sum);
    unlink(kTrackPath);
    rmdir("data");
    rmdir(folder);
    std::printf("reader %.0f us\nstrtol_loop %.0f us\nfields %zu\n", reader, floor, fields);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "pass") == 0)
        return benchPass(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "reader") == 0)
        return benchReader(argv[2]);
    std::fprintf(stderr, "usage: %s pass GAME_FOLDER | reader COORDS_FILE\n", argv[0]);
    return 2;
}
