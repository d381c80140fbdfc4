// A fresh game: both pieces on the start field, player 1 to roll, no die shown.
#pragma once

#include "game_state.h"

// Empties the game's dice and places the pieces. Used at start-up and for "Neues Spiel" (by
// the die source, die_source.h); the board, the names and the random sequence carry over.
void resetGame(GameState& state);
