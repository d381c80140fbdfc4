/*
 * Works out where a piece ends after a die roll. It lands on from + die. A red field there puts it
 * back two, never below 0. A blue field where it then stands puts it forward two. Each such step
 * is recorded, and fieldAfter turns a winning end into the goal index.
 */
#include "move_plan.h"

#include "board_data.h"
#include "board_queries.h"
#include "player.h"

#include <algorithm>

MovePlan planMove(int32_t from, int32_t die)
{
    MovePlan plan{from, die, from + die, {}, from + die, false};
    Player piece;
    placeOnField(piece, plan.landing);
    if (isOnRedField(piece.x, piece.y, redFieldX, redFieldY)) {
        placeOnField(piece, std::max(piece.trackIndex - 2, int32_t(0)));
        plan.steps.push_back({FieldColour::Red, piece.trackIndex});
    }
    // The blue check reads the piece after any red step, so both steps can apply in one move.
    if (isOnBlueField(piece.x, piece.y, blueFieldX, blueFieldY)) {
        placeOnField(piece, piece.trackIndex + 2);
        plan.steps.push_back({FieldColour::Blue, piece.trackIndex});
    }
    plan.end = piece.trackIndex;
    plan.wins = plan.end > kWinThreshold;
    return plan;
}

int32_t fieldAfter(const MovePlan& plan)
{
    return plan.wins ? kGoalIndex : plan.end;
}
