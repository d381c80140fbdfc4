#include "catch_up.h"

#include "board_layout.h"
#include "move_plan.h"
#include "turn.h"

void catchUp(GameState& s, const std::vector<int32_t>& dice)
{
    for (int32_t die : dice) {
        if (s.player1Won || s.player2Won)
            return;
        ++s.turn.rollCount;
        const int player = s.turn.rollingPlayer();
        s.dieValue = die;
        s.dieColumn = kDieRestColumn;
        settleMove(s, player, planMove(pieceOf(s, player).trackIndex, die));
    }
}
