// MOX ~ Das Tolomax: start-up, the loop, and the orderly shutdown of the game program.
#include "board_data.h"
#include "console.h"
#include "game_loop.h"
#include "game_state.h"
#include "sprites.h"

#include <SDL/SDL.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kWidth = 800, kHeight = 600;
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

struct PictureFile {
    SDL_Surface* Pictures::*slot;
    const char* path;
    const char* loadedLine;
    const char* freedLine;
    bool colourKeyed;
};

// Load order and free order; the colour key is set afterwards in kColourKeyOrder.
const PictureFile kPictureFiles[] = {
    {&Pictures::boardImage, "gfx/map.JPG", "map.JPG geladen", "Speicher freigeben (map)", false},
    {&Pictures::pipsSheet, "gfx/wuerfelaugen.bmp", "wuerfelaugen.bmp geladen",
     "Speicher freigeben (wuerfelaugen)", true},
    {&Pictures::dieButtonSheet, "gfx/wuerfel.bmp", "wuerfel.bmp geladen",
     "Speicher freigeben (wuerfel)", true},
    {&Pictures::player1Sheet, "gfx/player1.bmp", "player1.bmp geladen",
     "Speicher freigeben (player1)", true},
    {&Pictures::player2Sheet, "gfx/player2.bmp", "player2.bmp geladen",
     "Speicher freigeben (player2)", true},
    {&Pictures::fieldBannerSheet, "gfx/RotBlauFeld.bmp", "RotBlauFeld.bmp geladen",
     "Speicher freigeben (RotBlauFeldFeld)", true},
    {&Pictures::dieAnimSheet, "gfx/wuerfelani.bmp", "wuerfelani.bmp geladen",
     "Speicher freigeben (wuerfelani)", true},
    {&Pictures::winnerImage, "gfx/gewinner.bmp", "gewinner.bmp geladen",
     "Speicher freigeben (gewinner)", true},
};

SDL_Surface* Pictures::* const kColourKeyOrder[] = {
    &Pictures::pipsSheet, &Pictures::dieButtonSheet, &Pictures::player1Sheet,
    &Pictures::player2Sheet, &Pictures::dieAnimSheet, &Pictures::fieldBannerSheet,
    &Pictures::winnerImage,
};

void loadPictures(Pictures& pictures)
{
    for (const PictureFile& file : kPictureFiles) {
        pictures.*file.slot = file.colourKeyed ? loadBitmap(file.path) : loadImage(file.path);
        printLine(file.loadedLine);
    }
    // The key colour: dark navy, which no artwork uses, marks the sheets' transparent pixels.
    Uint32 colourKey = SDL_MapRGB(pictures.screen->format, 0, 0, 50);
    for (auto slot : kColourKeyOrder)
        SDL_SetColorKey(pictures.*slot, SDL_SRCCOLORKEY | SDL_RLEACCEL, colourKey);
}

void freePictures(Pictures& pictures)
{
    for (const PictureFile& file : kPictureFiles) {
        SDL_FreeSurface(pictures.*file.slot);
        pictures.*file.slot = nullptr;
        printLine(file.freedLine);
    }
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
    state.pictures.screen = SDL_SetVideoMode(kWidth, kHeight, 0, 0);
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
