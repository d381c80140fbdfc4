// The game loop: the events of one pass, and the passes themselves.
#pragma once

#include "game_state.h"

// Takes every pending event: the close button, Escape and a stop signal end the loop, a left
// press is remembered and, after a win, answers the end menu.
void handleEvents(GameState& state);

// One pass: events, a roll when one is due (die_source.h), the frame, a 50 ms pause. The
// frame is drawn from the board up and the whole window updated, unless nothing it shows has
// changed since the last pass.
void runPass(GameState& state);

// Passes until the players quit.
void runGameLoop(GameState& state);
