// The red and blue fields as the players see them: a flashing banner over the board, a pause,
// then the piece goes where the move plan's step leads.
#pragma once

#include "game_state.h"
#include "move_plan.h"

// Called by movePiece for each step of the plan, in order, for the piece that has just moved.
// Blocks 2.7 s.
void playFieldStep(GameState& state, int player, const FieldStep& step);
