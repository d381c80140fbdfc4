// A roll's whole move as data: where the piece lands, the red and blue fields it meets and where
// they lead, and whether it wins. The rules (rules.h) turn a plan into events.
#pragma once

#include "board.h"

#include <cstdint>
#include <vector>

enum class FieldColour { Red, Blue };

// A red or blue field the piece stands on, and the field it is sent to.
struct FieldStep {
    FieldColour colour;
    int32_t to;
};

struct MovePlan {
    int32_t landing = 0;           // the field left plus the die, before any field acts
    std::vector<FieldStep> steps;  // red first, then blue; at most one of each
    int32_t end = 0;               // the field the steps leave the piece on
    bool wins = false;             // end is past kWinThreshold
};

// The board needs at least one track field. A red field is tested before a blue one, each
// once, on the point of the field the piece stands on then.
MovePlan planMove(const Board& board, int32_t from, int32_t die);

// Where the piece stands once the plan is played: a winner on kGoalIndex.
int32_t fieldAfter(const MovePlan& plan);
