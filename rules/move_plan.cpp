/*
 * Builds a roll's plan in one pass over a two-rule table, each rule moving end and recording its
 * step.
 */
#include "move_plan.h"

#include <algorithm>

MovePlan planMove(const Board& board, int32_t from, int32_t die)
{
    MovePlan plan;
    plan.landing = plan.end = from + die;
    const struct {
        FieldColour colour;
        bool (*isOn)(const Board&, BoardPoint);
        int32_t step;
    } rules[] = {{FieldColour::Red, isRedField, -2}, {FieldColour::Blue, isBlueField, +2}};
    // From 14 with die 3: it lands on 17; red there sends it to 15, blue at 15 back to 17; 17 is
    // not past 17, so no win.
    for (const auto& rule : rules) {
        if (!rule.isOn(board, fieldPoint(board, plan.end)))
            continue;
        // A red field near the start must not send a piece before field 0.
        plan.end = std::max(plan.end + rule.step, int32_t(0));
        plan.steps.push_back({rule.colour, plan.end});
    }
    plan.wins = plan.end > kWinThreshold;
    return plan;
}

int32_t fieldAfter(const MovePlan& plan)
{
    return plan.wins ? kGoalIndex : plan.end;
}
