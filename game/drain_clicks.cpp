/*
 * Empties the event queue without waiting, announcing only left-button presses.
 */
#include "drain_clicks.h"

#include "console.h"

#include <SDL/SDL.h>

void drainClicks()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            printLine("MAUSKLICK");
}
