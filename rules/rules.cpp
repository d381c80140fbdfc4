/*
 * Replays a game's dice from the zero position to find where it stands, and plays one more die on
 * top of that replay, recording each step as events. Both paths move pieces only through planMove
 * and advance, so the replay and the newly played turn move pieces the same way.
 */
#include "rules.h"

namespace {

// The one place where a plan moves a position on.
void advance(Position& at, const MovePlan& plan, int32_t player)
{
    at.field[size_t(player - 1)] = fieldAfter(plan);
    if (plan.wins)
        at.winner = player;
    ++at.rolls;
}

}  // namespace

Position positionOf(const Board& board, const Game& game)
{
    Position at;
    // With no track there is nowhere to move, so the zero position comes back, with player 1 to
    // roll.
    if (board.track.empty())
        return at;
    for (int32_t die : game.dice) {
        // Replay stops at the first win or the first value that is no face, and the dice after it
        // are ignored, just as applyDie refuses to play them.
        if (at.winner != 0 || !isFace(die))
            break;
        int32_t player = at.toRoll();
        advance(at, planMove(board, at.field[size_t(player - 1)], die), player);
    }
    return at;
}

Turn applyDie(const Board& board, const Game& game, int32_t die)
{
    Position at = positionOf(board, game);
    Turn turn{game, {}, at};
    if (at.winner != 0 || !isFace(die) || board.track.empty())
        return turn;
    int32_t player = at.toRoll();
    MovePlan plan = planMove(board, at.field[size_t(player - 1)], die);
    turn.game.dice.push_back(die);
    turn.events.push_back({GameEvent::Kind::Roll, player, die});
    turn.events.push_back({GameEvent::Kind::Landing, player, plan.landing});
    for (const FieldStep& step : plan.steps)
        turn.events.push_back({step.colour == FieldColour::Red ? GameEvent::Kind::RedStep
                                                               : GameEvent::Kind::BlueStep,
                               player, step.to});
    if (plan.wins)
        turn.events.push_back({GameEvent::Kind::Win, player, kGoalIndex});
    advance(turn.after, plan, player);
    return turn;
}
