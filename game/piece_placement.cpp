// A piece placed on a field of the track.
#include "piece_placement.h"

#include "board_data.h"

#include <algorithm>

void placeOnField(Player& piece, int32_t index)
{
    TrackPoint at = trackPoint(index);
    piece.trackIndex = index;
    piece.x = at.x;
    piece.y = at.y;
}

void placeOnGoal(Player& piece)
{
    placeOnField(piece, int32_t(std::min(trackX.size(), trackY.size())) - 1);
    piece.trackIndex = kGoalIndex;
}
