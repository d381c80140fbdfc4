// The game's window: the 800 x 600 board shown at its own size, or enlarged by a whole factor
// where the desktop asks for larger windows, each board pixel a square block of window pixels.
#pragma once

#include "pictures.h"

#include <cstdint>

// Called by main once SDL is started: opens the window at factor times the board's size and
// sets pictures.screen to the 800 x 600 surface every frame is drawn into. At factor 1 that is
// the window itself, as it always was; above 1 it is a surface of the window's format, which
// showFrame enlarges into pictures.window. Should the large window fail, the board is shown at
// its own size. False when no window could be opened at all.
bool openWindow(Pictures& pictures, int factor);

// Called at shutdown: frees the board's own surface where it is not the window.
void closeWindow(Pictures& pictures);

// Shows the finished frame: the whole window updated with SDL_UpdateRect, above factor 1
// after the frame is enlarged into it.
void showFrame(const Pictures& pictures);

// A window coordinate of a mouse event as a board coordinate.
int32_t boardCoordinate(const Pictures& pictures, int32_t windowCoordinate);
