// What the game tells a narrating front end (the browser page), at the moments the transcript
// prints the matching line, so that the narration and the transcript stay in step. The
// desktop tells nobody (game_events_desktop.cpp); the browser hands each to the page
// (game_events_web.cpp).
#pragma once

#include "rules.h"

#include <cstdint>

// When "wuerfeln..." prints: player 1's or 2's die starts rolling.
void tellRolling(int32_t player);
// Roll when "Es wurde eine N gewuerfelt" prints; Landing when the piece is placed on the field
// the die reaches; RedStep and BlueStep when the banner's line prints; Win when "Player N hat
// gewonnen" prints.
void tellEvent(const GameEvent& event);
// Every game's start, the first one included: the names, no dice.
void tellNewGame(const Game& game);
// The pieces placed where a game's dice have left them, without playing the rolls.
void tellState(const Game& game, const Position& at);
