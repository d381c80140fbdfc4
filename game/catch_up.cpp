/*
 * Replays rolls through the rules alone, then places both pieces once from the final position.
 */
#include "catch_up.h"

#include "game_events.h"
#include "piece_placement.h"

void catchUp(GameState& s, const std::vector<int32_t>& dice)
{
    for (int32_t die : dice) {
        Turn turn = applyDie(s.board, s.game, die);
        // A roll giving no events stops the replay, and every later roll is dropped with it.
        if (turn.events.empty())
            break;
        s.game = std::move(turn.game);
    }
    const Position at = positionNow(s);
    placeAsIn(s.board, s.piece1, at, 1);
    placeAsIn(s.board, s.piece2, at, 2);
    tellState(s.game, at);
}
