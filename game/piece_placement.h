// Where a piece is drawn: its field on the track and that field's point. Called by the turn,
// the field effects, a new game and a catch-up.
#pragma once

#include "board.h"
#include "piece.h"
#include "rules.h"

#include <cstdint>

// Sets the piece's field and its point (fieldPoint: never outside the track).
void placeOnField(const Board& board, Piece& piece, int32_t index);
// Puts a winner's piece on the track's last entry, as field kGoalIndex.
void placeOnGoal(const Board& board, Piece& piece);
// Where a position leaves player 1's or 2's piece: its field, or the goal for the winner.
void placeAsIn(const Board& board, Piece& piece, const Position& at, int player);
