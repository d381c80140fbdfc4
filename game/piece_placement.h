// Where a piece stands: its field on the track and the point it is drawn at. Called by the
// turn, the field effects and a new game.
#pragma once

#include "player.h"

#include <cstdint>

// Sets the piece's field and its point, as trackPoint (board_data.h) reads it: never outside
// the track. Needs at least one track field; start-up refuses to run without one.
void placeOnField(Player& piece, int32_t index);
// Puts a winner's piece on the track's last entry, as field kGoalIndex.
void placeOnGoal(Player& piece);
