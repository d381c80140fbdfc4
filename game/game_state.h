// Everything one run of the game holds: the board, the current game (the names and its
// dice), the letters of the names, the pieces as they are drawn and the pictures. Whose turn it is, the die shown and
// the winner follow from the game's dice by the rules. main owns the one instance and hands
// it to the turn and the field effects.
#pragma once

#include "board_data.h"
#include "board_layout.h"
#include "pictures.h"
#include "piece.h"
#include "rules.h"
#include "stop_signals.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <optional>

// Every value the frame of a pass is drawn from: the turn, the die, both pieces, the win.
struct FrameContent {
    struct Piece {
        int32_t x, y, letter;
    };
    int32_t nextMover, rollingPlayer, dieValue, dieColumn;
    Piece piece1, piece2;
    bool player1Won, player2Won;
};

struct GameState {
    bool running = true;
    Board board;
    Game game;  // the names, in Windows-1252 bytes, and the current game's dice
    // The glyph columns of each name's bytes, ending in 0: the pieces show the first, the
    // winner's plate all of them.
    std::vector<int32_t> letters1, letters2;
    // Where the pieces are drawn: during a turn they follow its events, between turns they
    // stand where the game's dice have left them.
    Piece piece1, piece2;
    int32_t clickX = 0, clickY = 0;
    Pictures pictures;
    std::optional<FrameContent> shownFrame;  // as the window shows it now; none yet
    // The animations' pauses go through here, so that tests can play a whole game without
    // waiting for it. They end early once a stop signal has arrived.
    void (*pause)(Uint32 ms) = pauseUnlessStopping;
};

// The players the game is played by: their names and letters, from data/player.dat or, in
// the browser's online play, from the room. Their dice start afresh.
inline void givePlayers(GameState& state, const PlayerNames& players)
{
    state.game = {players.name1, players.name2, {}};
    state.letters1 = players.letters1;
    state.letters2 = players.letters2;
}

// The piece of player 1 or 2.
inline Piece& pieceOf(GameState& state, int player)
{
    return player == 1 ? state.piece1 : state.piece2;
}

// What the game's dice have made of it: the fields, the turn and the winner.
inline Position positionNow(const GameState& state)
{
    return positionOf(state.board, state.game);
}

inline int32_t winnerOf(const GameState& state)
{
    return positionNow(state).winner;
}

// The player whose piece the next roll moves; selects the die button's cell.
inline int32_t nextMover(const GameState& state)
{
    return positionNow(state).toRoll();
}

// The player who rolled last, player 1 before the first roll; selects the die pictures' rows.
inline int32_t rollingPlayer(const GameState& state)
{
    return positionNow(state).lastRoller();
}

// The die shown on the pips panel and the landed die: the game's last, 0 before its first.
inline int32_t dieValue(const GameState& state)
{
    return state.game.dice.empty() ? 0 : state.game.dice.back();
}

// Where the landed die rests: parked off the board until the game's first roll.
inline int32_t dieColumn(const GameState& state)
{
    return state.game.dice.empty() ? kDieParked : kDieRestColumn;
}
