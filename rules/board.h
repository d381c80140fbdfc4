// The board as a value: the track's fields and the red and blue fields, as points of the
// window. Read from the board files once and handed to whatever plays by the rules; nothing
// here reads a file or keeps a global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BoardPoint {
    int32_t x = 0, y = 0;
};

inline bool operator==(BoardPoint a, BoardPoint b)
{
    return a.x == b.x && a.y == b.y;
}

struct Board {
    std::vector<BoardPoint> track;  // field 0 is the start; a playable board has at least one
    std::vector<BoardPoint> red;    // only the first kRedFieldsCounted count
    std::vector<BoardPoint> blue;   // only the first kBlueFieldsCounted count
};

inline constexpr size_t kRedFieldsCounted = 3;
inline constexpr size_t kBlueFieldsCounted = 2;

// A move that ends past kWinThreshold wins; the winner stands on the track's last entry and
// counts as on field kGoalIndex, however long the track is.
inline constexpr int32_t kWinThreshold = 17;
inline constexpr int32_t kGoalIndex = 18;

// The board from the coordinate lists as the files give them (x and y apart); a list longer
// than its partner loses its unpaired tail.
Board boardFromLists(const std::vector<int32_t>& trackX, const std::vector<int32_t>& trackY,
                     const std::vector<int32_t>& redX, const std::vector<int32_t>& redY,
                     const std::vector<int32_t>& blueX, const std::vector<int32_t>& blueY);

// The point of a track field. An index past the end reads the goal's point and one before the
// start the start's, so the track is never read outside its bounds. Needs one track field.
BoardPoint fieldPoint(const Board& board, int32_t index);

// Whether a point is one of the red (blue) fields that count. Fields are told apart by their
// points, not their numbers: a track that passes a field's point twice meets it twice.
bool isRedField(const Board& board, BoardPoint at);
bool isBlueField(const Board& board, BoardPoint at);
