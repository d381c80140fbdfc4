// The whole-window pictures the game shows: the frame of an idle pass, the winner overlay,
// one step of the rolling die and one flash of a field banner. Each draws from the board up
// into the screen and leaves presenting it to the caller.
#pragma once

#include "game_state.h"

void drawBoardFrame(const GameState& state);
// Draws only when a player has won.
void drawWinnerOverlay(const GameState& state);
void drawRollFrame(const GameState& state, int32_t frame, int32_t cell);
void drawFlashFrame(const GameState& state, int32_t bannerCell);
