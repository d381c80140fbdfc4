/*
 * Builds boards whose points all differ, and finds dice sequences by breadth-first search over
 * applyDie. Each queue level holds one more die, so the first game that meets the wanted test uses
 * the fewest dice.
 */
#include "board_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <tuple>

Board straightTrack(int fields, const std::vector<int>& red, const std::vector<int>& blue)
{
    Board board;
    // Field i stands at (100 + i, 200 + i), and red and blue fields use the same formula, so red 5
    // is at (105, 205), the same point as track field 5.
    for (int i = 0; i < fields; ++i)
        board.track.push_back({100 + i, 200 + i});
    for (int f : red)
        board.red.push_back({100 + f, 200 + f});
    for (int f : blue)
        board.blue.push_back({100 + f, 200 + f});
    return board;
}

std::vector<int32_t> diceUntil(const Board& board,
                               const std::function<bool(const Position&)>& wanted)
{
    // Breadth first over the positions the dice reach, each met once.
    std::deque<Game> open{Game{}};
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> seen;
    while (!open.empty()) {
        Game game = std::move(open.front());
        open.pop_front();
        Position at = positionOf(board, game);
        if (wanted(at))
            return game.dice;
        // A won game is not expanded. A position met before, with the same fields, player to roll
        // and winner, is skipped, which keeps the search finite.
        if (at.winner != 0 || !seen.insert({at.field[0], at.field[1], at.toRoll(), at.winner}).second)
            continue;
        for (int32_t die = kLowestFace; die <= kHighestFace; ++die)
            open.push_back(applyDie(board, game, die).game);
    }
    ADD_FAILURE() << "no dice lead there";
    return {};
}

std::vector<int32_t> diceToRollFrom(const Board& board, int player, int32_t field)
{
    return diceUntil(board, [&](const Position& at) {
        return at.winner == 0 && at.toRoll() == player && at.field[size_t(player - 1)] == field;
    });
}

std::vector<int32_t> diceWonBy(const Board& board, int player)
{
    return diceUntil(board, [&](const Position& at) { return at.winner == player; });
}
