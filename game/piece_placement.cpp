/*
 * Puts a piece on a field index and the point fieldPoint gives; the goal reuses the track's last
 * point.
 */
#include "piece_placement.h"

void placeOnField(const Board& board, Piece& piece, int32_t index)
{
    BoardPoint at = fieldPoint(board, index);
    piece.trackIndex = index;
    piece.x = at.x;
    piece.y = at.y;
}

void placeOnGoal(const Board& board, Piece& piece)
{
    placeOnField(board, piece, int32_t(board.track.size()) - 1);
    // Overwrites the last index, so the piece counts as at the goal.
    piece.trackIndex = kGoalIndex;
}

void placeAsIn(const Board& board, Piece& piece, const Position& at, int player)
{
    if (at.winner == player)
        placeOnGoal(board, piece);
    else
        placeOnField(board, piece, at.field[size_t(player - 1)]);
}
