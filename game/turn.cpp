#include "turn.h"

#include "board_data.h"
#include "console.h"
#include "drain_clicks.h"
#include "field_effects.h"
#include "frames.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kAnimationFrames = 60;
constexpr int32_t kCellsPerPhase = 20;
// The die slows down: each pass through its 20 cells pauses longer per frame.
constexpr Uint32 kPhasePauseMs[] = {10, 15, 30};

void playRollAnimation(GameState& s)
{
    for (int32_t frame = 0; frame < kAnimationFrames; ++frame) {
        int32_t phase = frame / kCellsPerPhase;
        drawRollFrame(s, frame, frame - phase * kCellsPerPhase);
        s.pause(kPhasePauseMs[phase]);
        SDL_UpdateRect(s.pictures.screen, 0, 0, 0, 0);
        drainClicks();
    }
}

} // namespace

void rollAndMove(GameState& s)
{
    printLine("wuerfeln...");
    ++s.rollCount;
    s.dieValue = std::rand() % 6 + 1;
    s.rollingPlayer = s.rollCount % 2 == 1 ? 1 : 2;
    playRollAnimation(s);
    printLine("Es wurde eine " + std::to_string(s.dieValue) + " gewuerfelt");
    s.dieColumn = kDieRestColumn;
    movePiece(s, s.nextMover);
}

void movePiece(GameState& s, int player)
{
    Player& piece = pieceOf(s, player);
    placeOnField(piece, piece.getTrackIndex() + s.dieValue);
    applyRedField(s, player);
    applyBlueField(s, player);
    std::string who = "Player " + std::to_string(player);
    if (piece.getTrackIndex() > kWinThreshold) {
        placeOnField(piece, kGoalIndex);
        printLine(who + " hat gewonnen");
        (player == 1 ? s.player1Won : s.player2Won) = true;
    }
    printLine(who + " auf " + std::to_string(piece.getTrackIndex()) + ": " +
              std::to_string(piece.getX()) + ", " + std::to_string(piece.getY()));
    s.rollingPlayer = player;
    s.nextMover = player == 1 ? 2 : 1;
}
