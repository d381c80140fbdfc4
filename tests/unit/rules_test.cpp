// The rules: every field and die on the shipped board and on a straight one made here, the
// events of a roll, the turn and the win, and the board as a value.
#include "board_fixture.h"
#include "coordinates.h"
#include "rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

Board shippedBoard()
{
    std::vector<int32_t> lists[6];
    const char* names[] = {"coords.dat", "coords-rot.dat", "coords-blau.dat"};
    for (int i = 0; i < 3; ++i) {
        std::ifstream file(std::string(MOX_SOURCE_DIR "/data/") + names[i]);
        std::stringstream text;
        text << file.rdbuf();
        std::string content = text.str();
        EXPECT_EQ(parseCoordinates(content.data(), content.size(), lists[2 * i], lists[2 * i + 1]), "")
            << names[i];
    }
    return boardFromLists(lists[0], lists[1], lists[2], lists[3], lists[4], lists[5]);
}

// Red 1 (back before the start), 7 (back onto blue 5) and 12; the fourth red field, 3, does not
// count. Blue 5 and 16 (into the goal); the third blue field, 10, does not count.
Board madeBoard()
{
    return straightTrack(19, {1, 7, 12, 3}, {5, 16, 10});
}

// Where a move from each field 0 to 17 (a row) by each die 1 to 6 leaves the piece (18: it
// wins), followed by r for a red and b for a blue field's step on the way.
const char* const kShippedMoves[] = {
    "1 2 3 6b 5 6",          "2 3 6b 5 6 5r",         "3 6b 5 6 5r 8",
    "6b 5 6 5r 8 11b",       "5 6 5r 8 11b 10",       "6 5r 8 11b 10 11",
    "5r 8 11b 10 11 10r",    "8 11b 10 11 10r 13",    "11b 10 11 10r 13 14",
    "10 11 10r 13 14 15",    "11 10r 13 14 15 14r",   "10r 13 14 15 14r 17",
    "13 14 15 14r 17 18",    "14 15 14r 17 18 18",    "15 14r 17 18 18 18",
    "14r 17 18 18 18 18",    "17 18 18 18 18 18",     "18 18 18 18 18 18",
};
const char* const kMadeMoves[] = {
    "0r 2 3 4 7b 6",         "2 3 4 7b 6 7rb",        "3 4 7b 6 7rb 8",
    "4 7b 6 7rb 8 9",        "7b 6 7rb 8 9 10",       "6 7rb 8 9 10 11",
    "7rb 8 9 10 11 10r",     "8 9 10 11 10r 13",      "9 10 11 10r 13 14",
    "10 11 10r 13 14 15",    "11 10r 13 14 15 18b",   "10r 13 14 15 18b 17",
    "13 14 15 18b 17 18",    "14 15 18b 17 18 18",    "15 18b 17 18 18 18",
    "18b 17 18 18 18 18",    "17 18 18 18 18 18",     "18 18 18 18 18 18",
};

std::string movesFrom(const Board& board, int32_t from)
{
    std::string row;
    for (int32_t die = kLowestFace; die <= kHighestFace; ++die) {
        MovePlan plan = planMove(board, from, die);
        row += (row.empty() ? "" : " ") + std::to_string(fieldAfter(plan));
        for (const FieldStep& step : plan.steps)
            row += step.colour == FieldColour::Red ? "r" : "b";
        EXPECT_EQ(plan.landing, from + die);
        EXPECT_EQ(plan.wins, fieldAfter(plan) == kGoalIndex);
    }
    return row;
}

TEST(Rules, EveryFieldAndDieOnTheShippedAndAMadeBoard)
{
    const struct { const char* what; Board board; const char* const* moves; } boards[] = {
        {"shipped", shippedBoard(), kShippedMoves},
        {"made", madeBoard(), kMadeMoves},
    };
    for (const auto& b : boards) {
        for (int32_t from = 0; from <= kWinThreshold; ++from)
            EXPECT_EQ(movesFrom(b.board, from), b.moves[from]) << b.what << " board, from " << from;
    }
}

using Kind = GameEvent::Kind;

TEST(Rules, ARollsEventsInTheirOrder)
{
    const Board board = madeBoard();
    const struct {
        const char* what;
        int player;
        int32_t from, die;
        std::vector<GameEvent> events;
    } cases[] = {
        {"plain field", 1, 0, 2, {{Kind::Roll, 1, 2}, {Kind::Landing, 1, 2}}},
        {"red then blue", 2, 4, 3,
         {{Kind::Roll, 2, 3}, {Kind::Landing, 2, 7}, {Kind::RedStep, 2, 5}, {Kind::BlueStep, 2, 7}}},
        {"red at field 1 sends to the start", 1, 0, 1,
         {{Kind::Roll, 1, 1}, {Kind::Landing, 1, 1}, {Kind::RedStep, 1, 0}}},
        {"blue into the goal", 1, 13, 3,
         {{Kind::Roll, 1, 3}, {Kind::Landing, 1, 16}, {Kind::BlueStep, 1, 18}, {Kind::Win, 1, 18}}},
        {"past the goal", 2, 17, 6, {{Kind::Roll, 2, 6}, {Kind::Landing, 2, 23}, {Kind::Win, 2, 18}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game game{"Anna", "Bert", diceToRollFrom(board, c.player, c.from)};
        Turn turn = applyDie(board, game, c.die);
        EXPECT_EQ(turn.events, c.events);
        std::vector<int32_t> dice = game.dice;
        dice.push_back(c.die);
        EXPECT_EQ(turn.game.dice, dice);
        EXPECT_EQ(turn.game.name1, "Anna");
        // The position after the die is where the last event left the piece.
        Position at = positionOf(board, turn.game);
        EXPECT_EQ(at.field[size_t(c.player - 1)], turn.events.back().value);
        EXPECT_EQ(at.winner, turn.events.back().kind == Kind::Win ? c.player : 0);
        EXPECT_EQ(at.lastRoller(), c.player);
        EXPECT_EQ(at.toRoll(), 3 - c.player);
    }
}

TEST(Rules, ADieAfterAWinOrThatIsNoFaceIsNotPlayed)
{
    const Board board = madeBoard();
    const Game won{"Anna", "Bert", diceWonBy(board, 2)};
    const Game under{"Anna", "Bert", diceToRollFrom(board, 1, 9)};
    const struct { const char* what; Game game; int32_t die; bool trackless; } cases[] = {
        {"after a win", won, 3, false}, {"0", under, 0, false}, {"7", under, 7, false},
        {"-1", under, -1, false}, {"on a board without a track", under, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Turn turn = applyDie(c.trackless ? Board() : board, c.game, c.die);
        EXPECT_TRUE(turn.events.empty());
        EXPECT_EQ(turn.game.dice, c.game.dice);
    }
    // Dice a game cannot hold end its position where they stand.
    Game after = won;
    after.dice.push_back(4);
    EXPECT_EQ(positionOf(board, after).rolls, int32_t(won.dice.size()));
    EXPECT_EQ(positionOf(board, {"", "", {3, 0, 4}}).field, (std::array<int32_t, 2>{3, 0}));
}

TEST(Rules, PlayersAlternatePlayerOneFirst)
{
    const Board board = madeBoard();
    Game game;
    EXPECT_EQ(positionOf(board, game).toRoll(), 1);
    EXPECT_EQ(positionOf(board, game).lastRoller(), 1);
    for (int32_t rolls = 1; rolls <= 6; ++rolls) {
        int mover = rolls % 2 == 1 ? 1 : 2;
        Turn turn = applyDie(board, game, 2);
        ASSERT_FALSE(turn.events.empty());
        EXPECT_EQ(turn.events.front().player, mover);
        game = turn.game;
        Position at = positionOf(board, game);
        EXPECT_EQ(at.rolls, rolls);
        EXPECT_EQ(at.lastRoller(), mover);
        EXPECT_EQ(at.toRoll(), 3 - mover);
    }
}

TEST(Board, PairsTheListsAndNeverReadsOutsideTheTrack)
{
    Board board = boardFromLists({10, 20, 30}, {11, 21}, {20, 5}, {21}, {}, {});
    ASSERT_EQ(board.track.size(), 2u);  // the unpaired x is dropped
    EXPECT_EQ(board.red.size(), 1u);
    EXPECT_EQ(fieldPoint(board, -3), (BoardPoint{10, 11}));
    EXPECT_EQ(fieldPoint(board, 1), (BoardPoint{20, 21}));
    EXPECT_EQ(fieldPoint(board, 40), (BoardPoint{20, 21}));
    EXPECT_TRUE(isRedField(board, {20, 21}));
    EXPECT_FALSE(isRedField(board, {20, 11}));  // x of one field, y of another
    EXPECT_FALSE(isBlueField(board, {20, 21}));
}

}  // namespace
