/*
 * Pairs the files' separate x and y lists into a Board and answers point queries on it: fieldPoint
 * clamps an index onto the track, and the colour tests search only the counted front of their
 * lists.
 */
#include "board.h"

#include <algorithm>

namespace {

std::vector<BoardPoint> pointsOf(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys)
{
    // The shorter list sets the count, so a list of 5 x and 4 y gives 4 points.
    std::vector<BoardPoint> points(std::min(xs.size(), ys.size()));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {xs[i], ys[i]};
    return points;
}

bool amongFirst(const std::vector<BoardPoint>& fields, size_t counted, BoardPoint at)
{
    // A list shorter than the counted number is searched whole.
    auto end = fields.begin() + std::min(counted, fields.size());
    return std::find(fields.begin(), end, at) != end;
}

}  // namespace

Board boardFromLists(const std::vector<int32_t>& trackX, const std::vector<int32_t>& trackY,
                     const std::vector<int32_t>& redX, const std::vector<int32_t>& redY,
                     const std::vector<int32_t>& blueX, const std::vector<int32_t>& blueY)
{
    return {pointsOf(trackX, trackY), pointsOf(redX, redY), pointsOf(blueX, blueY)};
}

BoardPoint fieldPoint(const Board& board, int32_t index)
{
    int32_t last = int32_t(board.track.size()) - 1;
    return board.track[size_t(std::clamp(index, int32_t(0), last))];
}

bool isRedField(const Board& board, BoardPoint at)
{
    return amongFirst(board.red, kRedFieldsCounted, at);
}

bool isBlueField(const Board& board, BoardPoint at)
{
    return amongFirst(board.blue, kBlueFieldsCounted, at);
}
