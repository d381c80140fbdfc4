#include "turn.h"

#include "board_data.h"
#include "console.h"
#include "drop_events.h"
#include "field_effects.h"
#include "frames.h"
#include "game_events.h"
#include "move_plan.h"
#include "piece_placement.h"
#include "window_view.h"

#include <string>

namespace {

constexpr int32_t kAnimationFrames = 60;
constexpr int32_t kCellsPerPhase = 20;
// The die slows down: each pass through its 20 cells pauses longer per frame.
constexpr Uint32 kPhasePauseMs[] = {10, 15, 30};

void playRollAnimation(GameState& s)
{
    for (int32_t step = 0; step < kAnimationFrames; ++step) {
        int32_t phase = step / kCellsPerPhase;
        drawRollFrame(s, step, step - phase * kCellsPerPhase);
        s.pause(kPhasePauseMs[phase]);
        showFrame(s.pictures);
        dropPendingEvents();
    }
}

} // namespace

void rollAndMove(GameState& s, int32_t die)
{
    printLine("wuerfeln...");
    tellRolling(s.turn.nextMover());
    // From here on the roller is the player who rolled last.
    ++s.turn.rollCount;
    s.dieValue = die;
    playRollAnimation(s);
    printLine("Es wurde eine " + std::to_string(s.dieValue) + " gewuerfelt");
    tellEvent({GameEvent::Kind::Roll, s.turn.rollingPlayer(), die});
    s.dieColumn = kDieRestColumn;
    movePiece(s, s.turn.rollingPlayer());
}

void settleMove(GameState& s, int player, const MovePlan& plan)
{
    Player& piece = pieceOf(s, player);
    if (plan.wins) {
        placeOnGoal(piece);
        (player == 1 ? s.player1Won : s.player2Won) = true;
    } else {
        placeOnField(piece, plan.end);
    }
}

void movePiece(GameState& s, int player)
{
    Player& piece = pieceOf(s, player);
    MovePlan plan = planMove(piece.trackIndex, s.dieValue);
    placeOnField(piece, plan.landing);
    tellEvent({GameEvent::Kind::Landing, player, plan.landing});
    for (const FieldStep& step : plan.steps)
        playFieldStep(s, player, step);
    settleMove(s, player, plan);
    std::string who = "Player " + std::to_string(player);
    if (plan.wins) {
        printLine(who + " hat gewonnen");
        tellEvent({GameEvent::Kind::Win, player, kGoalIndex});
    }
    printLine(who + " auf " + std::to_string(piece.trackIndex) + ": " + std::to_string(piece.x) +
              ", " + std::to_string(piece.y));
}
