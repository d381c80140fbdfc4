// Everything one run of the game changes: the pieces, whose turn it is, the die, the win
// flags and the pictures. main owns the one instance and hands it to the turn and the field
// effects.
#pragma once

#include "board_layout.h"
#include "pictures.h"
#include "player.h"
#include "stop_signals.h"
#include "turn_order.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <optional>

// Every value the frame of a pass is drawn from: the turn, the die, both pieces, the win.
struct FrameContent {
    struct Piece {
        int32_t x, y, letter, sheetY;
    };
    int32_t nextMover, rollingPlayer, dieValue, dieColumn;
    Piece piece1, piece2;
    bool player1Won, player2Won;
};

struct GameState {
    bool running = true;
    Player player1, player2;
    TurnOrder turn;
    int32_t dieValue = 0;  // 0: no roll yet in this game
    int32_t dieColumn = kDieParked;
    bool player1Won = false;
    bool player2Won = false;
    int32_t clickX = 0, clickY = 0;
    Pictures pictures;
    std::optional<FrameContent> shownFrame;  // as the window shows it now; none yet
    // The animations' pauses go through here, so that tests can play a whole game without
    // waiting for it. They end early once a stop signal has arrived.
    void (*pause)(Uint32 ms) = pauseUnlessStopping;
};

// The piece of player 1 or 2.
inline Player& pieceOf(GameState& state, int player)
{
    return player == 1 ? state.player1 : state.player2;
}
