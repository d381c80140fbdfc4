// The game loop: a fresh game, the events of one pass, and the passes themselves.
#pragma once

#include "game_state.h"

// Both pieces on the start field, player 1 to roll, no die shown: the game's dice emptied.
// Used at start-up and for "Neues Spiel"; the board, the names and the random sequence carry
// over.
void resetGame(GameState& state);

// Takes every pending event: the close button, Escape and a stop signal end the loop, a left
// press is remembered and, after a win, answers the end menu.
void handleEvents(GameState& state);

// One pass: events, a roll when one is due (die_source.h), the frame, a 50 ms pause. The
// frame is drawn from the board up and the whole window updated, unless nothing it shows has
// changed since the last pass.
void runPass(GameState& state);

// Passes until the players quit.
void runGameLoop(GameState& state);
