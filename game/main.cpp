// MOX ~ Das Tolomax: start-up, the loop, and the orderly shutdown of the game program.
#include "board_data.h"
#include "console.h"
#include "game_loop.h"
#include "game_state.h"
#include "pictures.h"

#include <SDL/SDL.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kCaption = "MOX ~ Das Tolomax";

void fail(const char* format)
{
    std::fprintf(stderr, format, SDL_GetError());
    std::exit(1);
}

// Without a single track field the pieces have nowhere to stand; better to say so than to
// open a window with an unplayable board.
void refuseWithoutTrack()
{
    if (!trackX.empty() && !trackY.empty())
        return;
    std::fprintf(stderr, "Keine Spielfelder in %s - das Spiel kann nicht starten\n", kTrackPath);
    appendLogLine(std::string("Datei ") + kTrackPath + " enthaelt keine Spielfelder");
    std::exit(1);
}

} // namespace

int main(int, char**)
{
    // Each picture is read into one large buffer and converted into another. Kept on the heap
    // rather than in fresh mappings, a freed buffer serves the next picture, which spares the
    // first touch of new pages that dominates start-up on virtual machines.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

    // Kept open for the whole run but never written: the readers and loaders append through
    // streams of their own.
    std::FILE* log = std::fopen(kLogPath, "a");
    printLine("Log-Datei geladen");

    readCoords();
    readBlueFields();
    readRedFields();
    readPlayers();
    refuseWithoutTrack();

    printLine("Initialisiere SDL...");
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        fail("SDL konnte nicht initialisiert werden: %s\n");
    printLine("SDL wurde erfolgreich initialisiert");
    printLine("Setze Bildschirmmodus...");
    GameState state;
    state.pictures.screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, 0);
    if (!state.pictures.screen)
        fail("Konnte Bildschirmmodus nicht setzen: %s\n");
    printLine("Bildschirmmodus erfolgreich gesetzt.");
    SDL_WM_SetCaption(kCaption, nullptr);

    state.player1 = Player();
    printLine("Player 1 erstellt...");
    state.player2 = Player();
    printLine("Player 2 erstellt...");
    loadPictures(state.pictures);
    resetGame(state);
    std::srand(unsigned(std::time(nullptr)));
    printLine("Start");

    runGameLoop(state);

    freePictures(state.pictures);
    if (log)
        std::fclose(log);
    printLine("Log-Datei geschlossen");
    printLine("Programm wurde erfolgreich beendet!");
    std::atexit(SDL_Quit);
    return 0;
}
