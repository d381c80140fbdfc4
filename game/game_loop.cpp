#include "game_loop.h"

#include "board_queries.h"
#include "console.h"
#include "die_source.h"
#include "frames.h"
#include "window_view.h"

namespace {

constexpr Uint32 kPassPauseMs = 50;

} // namespace

void handleEvents(GameState& s)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            s.running = false;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                s.running = false;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT)
                break;
            s.clickX = boardCoordinate(s.pictures, event.button.x);
            s.clickY = boardCoordinate(s.pictures, event.button.y);
            if (winnerOf(s) == 0)
                break;
            switch (endMenuChoice(s.clickX, s.clickY)) {
            case kEndMenuNewGame:
                wishNewGame(s);
                break;
            case kEndMenuQuit:
                s.running = false;
                break;
            }
            break;
        }
    }
    // A stop signal ends the game like Escape, also when it came during a roll.
    if (stopRequested())
        s.running = false;
}

void runPass(GameState& s)
{
    s.clickX = s.clickY = 0;
    handleEvents(s);
    bool rolled = playFromDieSource(s, isOnDieButton(s.clickX, s.clickY));
    // Most passes would draw the very frame the window already shows; SDL restores the
    // window's content by itself when it is uncovered, so those passes only wait.
    FrameContent frame = frameContent(s);
    if (rolled || !s.running || frame != s.shownFrame) {
        if (s.running)
            drawBoardFrame(s);
        drawWinnerOverlay(s);
        showFrame(s.pictures);
        s.shownFrame = frame;
    }
    s.pause(kPassPauseMs);
}

void runGameLoop(GameState& s)
{
    do
        runPass(s);
    while (s.running);
}
