// Stands in for game/move_plan.h until the game's own move plan is merged; same interface.
#pragma once

#include <cstdint>
#include <vector>

enum class FieldColour { Red, Blue };
struct FieldStep { FieldColour colour; int32_t to; };
struct MovePlan {
    int32_t from, die, landing;
    std::vector<FieldStep> steps;
    int32_t end;
    bool wins;
};
MovePlan planMove(int32_t from, int32_t die);
int32_t fieldAfter(const MovePlan&);
