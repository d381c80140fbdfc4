// Whose turn it is, told by one number: the players strictly alternate and player 1 opens
// every game, so the count of rolls decides who rolled last and who rolls next.
#pragma once

#include <cstdint>

struct TurnOrder {
    int32_t rollCount = 0;  // rolls in the current game

    // The player who rolled last; player 1 before the first roll. Selects the rows of the die
    // pictures.
    int32_t rollingPlayer() const { return rollCount > 0 && rollCount % 2 == 0 ? 2 : 1; }
    // The player whose piece the next roll moves. Selects the die button's cell.
    int32_t nextMover() const { return rollCount % 2 == 0 ? 1 : 2; }
};
