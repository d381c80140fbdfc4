/*
 * Works out a move without touching a piece: the field the die reaches, each field effect in turn,
 * and whether the end passes kWinThreshold.
 */
#include "move_plan.h"

#include "board_data.h"
#include "board_queries.h"

#include <algorithm>

namespace {

struct FieldRule {
    FieldColour colour;
    bool (*isOnField)(int32_t, int32_t, std::vector<int32_t>, std::vector<int32_t>);
    const std::vector<int32_t>& xs;
    const std::vector<int32_t>& ys;
    int32_t step;
};

} // namespace

MovePlan planMove(int32_t from, int32_t die)
{
    // Red is tested first, then blue on the field red left: landing on a red 7 gives 5, and a blue
    // 5 then gives 7 again, with two steps recorded.
    const FieldRule rules[] = {
        {FieldColour::Red, isOnRedField, redFieldX, redFieldY, -2},
        {FieldColour::Blue, isOnBlueField, blueFieldX, blueFieldY, +2},
    };
    MovePlan plan;
    plan.from = from;
    plan.die = die;
    plan.landing = plan.end = from + die;
    for (const FieldRule& rule : rules) {
        TrackPoint at = trackPoint(plan.end);
        if (!rule.isOnField(at.x, at.y, rule.xs, rule.ys))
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
