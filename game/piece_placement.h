// Where a piece stands: its field on the track and the point it is drawn at, read from the
// board's track. Called by the turn, the field effects and a new game.
#pragma once

#include "player.h"

#include <cstdint>

// A move that ends past kWinThreshold wins; the winner stands on the track's last entry and
// counts as on field kGoalIndex, however long the track is.
inline constexpr int32_t kWinThreshold = 17;
inline constexpr int32_t kGoalIndex = 18;

// Sets the piece's field and its point. An index past the end of the track reads the goal's
// point and one before the start the start's, so no list is ever read outside its bounds.
// Needs at least one track field; start-up refuses to run without one.
void placeOnField(Player& piece, int32_t index);
// Puts a winner's piece on the track's last entry, as field kGoalIndex.
void placeOnGoal(Player& piece);
