// MOX ~ Das Tolomax: start-up, the loop, and the orderly shutdown of the game program.
#include "board_data.h"
#include "console.h"
#include "die_seed.h"
#include "die_source.h"
#include "game_loop.h"
#include "game_state.h"
#include "log_file.h"
#include "new_game.h"
#include "pictures.h"
#include "process_setup.h"
#include "program_folder.h"
#include "report.h"
#include "stop_signals.h"
#include "window_identity.h"
#include "window_scale.h"
#include "window_view.h"

#include <SDL/SDL.h>

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kCaption = "MOX ~ Das Tolomax";

[[noreturn]] void failWithSdlError(const char* text)
{
    exitWithError(std::string(text) + SDL_GetError());
}

// Without a single track field the pieces have nowhere to stand; better to say so than to
// open a window with an unplayable board.
void refuseWithoutTrack(const Board& board)
{
    if (!board.track.empty())
        return;
    exitWithError(std::string("Keine Spielfelder in ") + kTrackPath +
                      " - das Spiel kann nicht starten",
                  std::string("Datei ") + kTrackPath + " enthaelt keine Spielfelder");
}

} // namespace

int main(int, char** argv)
{
    prepareProcess();
    enterProgramFolder(argv[0], true, "Spielordner");

    // Before SDL starts, which then leaves these handlers in place. A signal at any moment
    // from here on ends the game at the next pass of the loop, with the usual shutdown.
    catchStopSignals();

    // Each picture is read into one large buffer and converted into another. Kept on the heap
    // rather than in fresh mappings, a freed buffer serves the next picture, which spares the
    // first touch of new pages that dominates start-up on virtual machines.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);

    // Kept open for the whole run but never written: the readers and loaders append through
    // descriptors of their own.
    int log = openLog();
    printLine("Log-Datei geladen");

    const CoordinateLists track = readCoords();
    const CoordinateLists blue = readBlueFields();
    const CoordinateLists red = readRedFields();
    const PlayerNames players = readPlayers();
    const Board board = boardOf(track, red, blue);
    refuseWithoutTrack(board);

    printLine("Initialisiere SDL...");
    setWindowClass();
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        failWithSdlError("SDL konnte nicht initialisiert werden: ");
    printLine("SDL wurde erfolgreich initialisiert");
    printLine("Setze Bildschirmmodus...");
    GameState state;
    state.board = board;
    givePlayers(state, players);
    takeRoomPlayers(state);
    setWindowCaptionAndIcon(kCaption);
    if (!openWindow(state.pictures, desktopWindowFactor()))
        failWithSdlError("Konnte Bildschirmmodus nicht setzen: ");
    printLine("Bildschirmmodus erfolgreich gesetzt.");

    state.piece1 = Piece();
    printLine("Player 1 erstellt...");
    state.piece2 = Piece();
    printLine("Player 2 erstellt...");
    loadPictures(state.pictures);
    resetGame(state);
    std::srand(dieSeed());
    printLine("Start");
    // Nothing of start-up can fail from here on: the launcher may end.
    reportWindowShown();

    runGameLoop(state);

    freePictures(state.pictures);
    closeWindow(state.pictures);
    closeLog(log);
    printLine("Log-Datei geschlossen");
    printLine("Programm wurde erfolgreich beendet!");
    std::atexit(SDL_Quit);
    return 0;
}
