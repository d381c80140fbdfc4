// Dropping every pending event while an animation runs.
#include "drop_events.h"

#include "console.h"

#include <SDL/SDL.h>

void dropPendingEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT)
            printLine("MAUSKLICK");
}
