/*
 * Turns a die into the rules' events, adopts the resulting game state, then plays each event in
 * order, with the animation, the piece placements, the field effects and the win, each also told
 * by printLine and tellEvent. Finally it prints where the mover's piece stands.
 */
#include "turn.h"

#include "console.h"
#include "drop_events.h"
#include "field_effects.h"
#include "frames.h"
#include "game_events.h"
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
        // Three phases of 20 frames each. For example, step 45 gives phase 2, cell 45 - 40 = 5,
        // and a 30 ms pause. The whole roll pauses 20 × (10 + 15 + 30) = 1100 ms.
        int32_t phase = step / kCellsPerPhase;
        drawRollFrame(s, step, step - phase * kCellsPerPhase);
        s.pause(kPhasePauseMs[phase]);
        showFrame(s.pictures);
        // Input arriving during the roll is discarded, so clicks made while the die spins do not
        // queue up another roll.
        dropPendingEvents();
    }
}

std::string playerWord(int32_t player)
{
    return "Player " + std::to_string(player);
}

void playEvent(GameState& s, const GameEvent& event)
{
    Piece& piece = pieceOf(s, event.player);
    switch (event.kind) {
    case GameEvent::Kind::Roll:
        printLine("wuerfeln...");
        tellRolling(event.player);
        playRollAnimation(s);
        printLine("Es wurde eine " + std::to_string(event.value) + " gewuerfelt");
        break;
    case GameEvent::Kind::Landing:
        placeOnField(s.board, piece, event.value);
        break;
    case GameEvent::Kind::RedStep:
    case GameEvent::Kind::BlueStep:
        playFieldStep(s, event);
        return;  // told by the field effect, when its banner's line prints
    case GameEvent::Kind::Win:
        placeOnGoal(s.board, piece);
        printLine(playerWord(event.player) + " hat gewonnen");
        break;
    }
    tellEvent(event);
}

} // namespace

void rollAndMove(GameState& s, int32_t die)
{
    Turn turn = applyDie(s.board, s.game, die);
    // No events means the rules did not play this die, so the state stays as it was.
    if (turn.events.empty())
        return;
    // The die counts from here on: the animation already shows the roller's die.
    s.game = std::move(turn.game);
    for (const GameEvent& event : turn.events)
        playEvent(s, event);
    // The reported position is that of the first event's player, read after every event has been
    // played.
    const int32_t mover = turn.events.front().player;
    const Piece& piece = pieceOf(s, mover);
    printLine(playerWord(mover) + " auf " + std::to_string(piece.trackIndex) + ": " +
              std::to_string(piece.x) + ", " + std::to_string(piece.y));
}
