// The red and blue fields as the players see them: a flashing banner over the board, a pause,
// then the piece goes where the rules' step (rules.h) sends it.
#pragma once

#include "game_state.h"
#include "rules.h"

// Called by the turn for each RedStep or BlueStep event, in order, for the piece that has
// just moved. Blocks 2.7 s.
void playFieldStep(GameState& state, const GameEvent& step);
