// One turn: the roll of the die with its animation, the move of the piece whose turn it is,
// the field effects, the win test and the hand-over to the other player.
#pragma once

#include "game_state.h"
#include "move_plan.h"

// Plays a roll of die (1 to 6), which the die source (die_source.h) has chosen, when nobody
// has won and the game runs. Blocks for the animation (1.1 s) and any field effects; events
// meanwhile are dropped.
void rollAndMove(GameState& state, int32_t die);

// Plays the move plan of player 1's or 2's piece for the die value: the landing, the red and
// blue fields' steps, the win; then reports the piece. The turn passes with the count of
// rolls, which rollAndMove keeps.
void movePiece(GameState& state, int player);

// Where a played plan leaves player 1's or 2's piece: on its end field, or a winner on the
// goal with its win flag set. Called by movePiece, and by catchUp for rolls it does not play.
void settleMove(GameState& state, int player, const MovePlan& plan);
