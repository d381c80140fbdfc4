// Boards and games made for the tests: a straight track with chosen red and blue fields, and
// the dice that bring a game to where a test needs it.
#pragma once

#include "rules.h"

#include <cstdint>
#include <functional>
#include <vector>

// Field i at (100 + i, 200 + i); the red and blue fields by their numbers on it, in order.
Board straightTrack(int fields = 19, const std::vector<int>& red = {},
                    const std::vector<int>& blue = {});

// The fewest dice that bring a game on board to a position where wanted holds; it fails the
// test when no dice do.
std::vector<int32_t> diceUntil(const Board& board,
                               const std::function<bool(const Position&)>& wanted);
// Player 1 or 2 to roll from field, nobody has won.
std::vector<int32_t> diceToRollFrom(const Board& board, int player, int32_t field);
// A game that player has won.
std::vector<int32_t> diceWonBy(const Board& board, int player);
