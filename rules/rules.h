// The rules of MOX as pure functions: a game is a value (the two names and the dice of the
// current game), positions, turn and winner follow from it, and a die applied to it returns
// what happened as events. No SDL, console, file or clock: the desktop's animation, the
// browser page, the online server and the tests all play the same events.
#pragma once

#include "board.h"
#include "move_plan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kLowestFace = 1, kHighestFace = 6;

// The most rolls a game is taken with from outside (a room's catch-up, a kept game). No count
// bounds a game, as a red field may send a piece back further than its die took it; played
// games take a few dozen rolls, so a longer list is taken for damaged input.
inline constexpr size_t kMostRolls = 4096;

inline bool isFace(int32_t die)
{
    return die >= kLowestFace && die <= kHighestFace;
}

struct Game {
    std::string name1, name2;   // Windows-1252 bytes, as data/player.dat holds them
    std::vector<int32_t> dice;  // the current game's rolls, player 1's first
};

// What the dice have made of a game.
struct Position {
    std::array<int32_t, 2> field{0, 0};  // player 1's and 2's field; kGoalIndex for a winner
    int32_t rolls = 0;
    int32_t winner = 0;                  // 0 while nobody has won
    // Player 1 opens every game and the players strictly alternate.
    int32_t toRoll() const { return rolls % 2 == 0 ? 1 : 2; }
    // Who rolled last; player 1 before the first roll.
    int32_t lastRoller() const { return rolls > 0 && rolls % 2 == 0 ? 2 : 1; }
};

struct GameEvent {
    enum class Kind {
        Roll,      // value: the die
        Landing,   // value: the field the die reaches (past kGoalIndex when it overshoots)
        RedStep,   // value: the field a red field sends the piece back to
        BlueStep,  // value: the field a blue field sends the piece on to
        Win,       // value: kGoalIndex
    };
    Kind kind;
    int32_t player;  // 1 or 2, whose piece
    int32_t value;
};

inline bool operator==(const GameEvent& a, const GameEvent& b)
{
    return a.kind == b.kind && a.player == b.player && a.value == b.value;
}

struct Turn {
    Game game;                      // the game with the die added
    std::vector<GameEvent> events;  // empty when the die was not played
    Position after;                 // positionOf the board and game, without playing it again
};

Position positionOf(const Board& board, const Game& game);

// Plays a die for the player on turn: the roll, the landing, each red then blue step, the win.
// A die that is no face, or one after a win, is not played: the game comes back unchanged
// with no events.
Turn applyDie(const Board& board, const Game& game, int32_t die);
