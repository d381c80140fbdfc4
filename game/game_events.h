// What the game tells a front end that narrates it, at the moments the transcript prints the
// matching line, so that the two stay in step. The desktop tells nobody; the browser hands
// each event to its page (game_events_web.cpp).
#pragma once

#include "rules.h"

// The die starts rolling for `player`.
void tellRolling(int32_t player);
// A roll, a landing, a red or blue step, a win, as the rules core names them.
void tellEvent(const GameEvent& event);
// A game starts (the first one too): the names, no dice yet.
void tellNewGame(const Game& game);
// The pieces were placed where the dice leave them, without playing the rolls.
void tellState(const Game& game, const Position& position);
