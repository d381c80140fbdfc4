// A piece placed on a field of the track, never reading outside it.
#include "piece_placement.h"

#include "board_data.h"

#include <algorithm>

void placeOnField(Player& piece, int32_t index)
{
    int32_t last = int32_t(std::min(trackX.size(), trackY.size())) - 1;
    int32_t readable = std::clamp(index, int32_t(0), last);
    piece.trackIndex = index;
    piece.x = trackX[readable];
    piece.y = trackY[readable];
}

void placeOnGoal(Player& piece)
{
    placeOnField(piece, int32_t(std::min(trackX.size(), trackY.size())) - 1);
    piece.trackIndex = kGoalIndex;
}
