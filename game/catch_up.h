// A game brought to where a room's rolls have left it, without playing them: the browser
// joins a room's game under way (a reload, a reconnect) with the rolls the server kept.
#pragma once

#include "game_state.h"

#include <cstdint>
#include <vector>

// From a fresh game (resetGame): the game takes the rolls the rules play, and the pieces, the
// turn, the die shown and the win stand where playing them would leave them, with no
// animation, pause or line of output; the page is told the state. Rolls after a win are not
// played, as no roll follows one.
void catchUp(GameState& state, const std::vector<int32_t>& dice);
