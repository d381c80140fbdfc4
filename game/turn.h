// One turn: the rules' events for a roll of the die (rules.h), played with the die's
// animation, the piece's jumps, the red and blue fields' banners and the win.
#pragma once

#include "game_state.h"

// Plays a roll of die (1 to 6), which the die source (die_source.h) has chosen, for the
// player whose turn it is. Blocks for the animation (1.1 s) and any field effects; events
// meanwhile are dropped. A die the rules do not play (no face, or one after a win) changes
// nothing and prints nothing.
void rollAndMove(GameState& state, int32_t die);
