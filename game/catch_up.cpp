#include "catch_up.h"

#include "board_data.h"
#include "board_layout.h"
#include "piece_placement.h"
#include "move_plan.h"

void catchUp(GameState& s, const std::vector<int32_t>& dice)
{
    for (int32_t die : dice) {
        if (s.player1Won || s.player2Won)
            return;
        ++s.turn.rollCount;
        const int player = s.turn.rollingPlayer();
        s.dieValue = die;
        s.dieColumn = kDieRestColumn;
        Player& piece = pieceOf(s, player);
        const MovePlan plan = planMove(piece.trackIndex, die);
        if (plan.wins) {
            placeOnGoal(piece);
            (player == 1 ? s.player1Won : s.player2Won) = true;
        } else {
            placeOnField(piece, fieldAfter(plan));
        }
    }
}
