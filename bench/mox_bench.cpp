// The game's own work against plain floors, in one process each:
//   mox_bench pass GAME_FOLDER     an idle loop pass, the drawing of a whole frame, the window
//                                  update and a pass that draws and shows the frame, each
//                                  against a copy of one 800 x 600 x 4 frame's bytes
//   mox_bench draw GAME_FOLDER N   N whole frames drawn, for a profiler
//   mox_bench reader COORDS_FILE   readCoords on the file against reading it and converting
//                                  its numbers with strtol
// Prints "name value unit" lines: medians over repeated batches.
#include "board_data.h"
#include "catch_up.h"
#include "frames.h"
#include "game_loop.h"
#include "game_state.h"
#include "new_game.h"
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

// Medians of two kinds of work measured in alternating batches, so that a slow moment of the
// machine hits both alike.
template <typename Work, typename Floor>
std::pair<double, double> alternatedMedians(int batches, int perBatch, Work work, Floor floor)
{
    std::vector<double> workTimes, floorTimes;
    auto timeBatch = [perBatch](auto& what) {
        auto start = Clock::now();
        for (int i = 0; i < perBatch; ++i)
            what();
        std::chrono::duration<double, std::micro> took = Clock::now() - start;
        return took.count() / perBatch;
    };
    for (int b = 0; b < batches; ++b) {
        workTimes.push_back(timeBatch(work));
        floorTimes.push_back(timeBatch(floor));
    }
    auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    return {median(workTimes), median(floorTimes)};
}

void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

void noPause(Uint32) {}

// The game as start-up leaves it, in a game folder, with a roll shown: the pips panel and the
// landed die are drawn as well.
bool startGame(const char* folder, GameState& state)
{
    if (chdir(folder) != 0) {
        std::perror(folder);
        return false;
    }
    QuietStdout quiet;
    const CoordinateLists track = readCoords();
    const CoordinateLists blue = readBlueFields();
    const CoordinateLists red = readRedFields();
    const PlayerNames players = readPlayers();
    if (SDL_Init(SDL_INIT_VIDEO) < 0 ||
        !(state.pictures.screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, 0))) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    state.board = boardOf(track, red, blue);
    givePlayers(state, players);
    loadPictures(state.pictures);
    resetGame(state);
    state.pause = noPause;
    catchUp(state, {4});
    return true;
}

int benchPass(const char* folder)
{
    GameState state;
    if (!startGame(folder, state))
        return 1;
    for (int i = 0; i < 50; ++i)
        runPass(state);

    const size_t frameBytes = size_t(kWindowWidth) * kWindowHeight * 4;
    std::vector<unsigned char> from(frameBytes, 1), to(frameBytes);
    auto frameCopy = [&] {
        std::memcpy(to.data(), from.data(), frameBytes);
        keep(to.data());
    };
    double pass = alternatedMedians(21, 100, [&] { runPass(state); }, frameCopy).first;
    // The drawing of a whole frame, as a pass draws it, without showing it.
    auto [drawing, copy] = alternatedMedians(21, 100, [&] {
        drawBoardFrame(state);
        drawWinnerOverlay(state);
    }, frameCopy);
    SDL_Surface* screen = state.pictures.screen;
    double update =
        alternatedMedians(21, 100, [&] { SDL_UpdateRect(screen, 0, 0, 0, 0); }, frameCopy).first;
    // A pass after something changed (here the die shown) draws and shows the whole frame.
    double drawingPass = alternatedMedians(21, 100, [&] {
        state.game.dice.back() = state.game.dice.back() % 6 + 1;
        runPass(state);
    }, frameCopy).first;
    std::printf("pass %.1f us\ndrawing %.1f us\nupdate %.1f us\ndrawing_pass %.1f us\n"
                "frame_copy %.1f us\nscreen_bpp %d\n",
                pass, drawing, update, drawingPass, copy, screen->format->BitsPerPixel);
    SDL_Quit();
    return 0;
}

// The whole frame drawn over and over, for a profiler.
int drawForProfiler(const char* folder, int frames)
{
    GameState state;
    if (!startGame(folder, state))
        return 1;
    for (int i = 0; i < frames; ++i) {
        drawBoardFrame(state);
        drawWinnerOverlay(state);
    }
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
        fields = readCoords().x.size();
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
    if (argc == 4 && std::strcmp(argv[1], "draw") == 0)
        return drawForProfiler(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s pass GAME_FOLDER | reader COORDS_FILE |"
                         " draw GAME_FOLDER FRAMES\n", argv[0]);
    return 2;
}
