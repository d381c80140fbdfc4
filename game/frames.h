// The whole-window pictures the game shows: the frame of an idle pass, the winner overlay,
// one step of the rolling die and one flash of a field banner. Each draws from the board up
// into the screen and leaves presenting it to the caller.
#pragma once

#include "game_state.h"

void drawBoardFrame(const GameState& state);
// Draws only when a player has won.
void drawWinnerOverlay(const GameState& state);
// The rolling die at x = columnStep * 10 showing cell frame of the roller's rolling row.
void drawRollFrame(const GameState& state, int32_t columnStep, int32_t frame);
void drawFlashFrame(const GameState& state, int32_t bannerCell);

// What the board frame and the winner overlay of a pass would show.
FrameContent frameContent(const GameState& state);
bool operator==(const FrameContent& a, const FrameContent& b);
inline bool operator!=(const FrameContent& a, const FrameContent& b) { return !(a == b); }
