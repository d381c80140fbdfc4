// One core behind the game, the server and the catch-up: whole games of dice played through
// the game's own turn, a room and a catch-up, on the real board, stand where the rules'
// positionOf says, roll by roll.
#include "board_files.h"
#include "catch_up.h"
#include "piece_placement.h"
#include "room.h"
#include "sdl_fixture.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

void noPause(Uint32) {}

TEST(OneCore, TheTurnTheRoomAndTheCatchUpStandWherePositionOfSays)
{
    Board board;
    ASSERT_EQ(loadBoard(MOX_SOURCE_DIR, board), "");
    // Seeded games, and dice chosen to land on every red and blue field and to chain them.
    std::vector<std::vector<int32_t>> games = {{4, 1, 3, 6, 2, 6, 5, 3, 6, 6, 6}, {1, 1, 6, 6, 5, 5, 4, 4, 6, 6, 6, 6},
                                               {6, 4, 1, 5, 5, 3, 4, 6, 6, 6, 6, 6}};
    std::mt19937 random(20);
    for (int i = 0; i < 40; ++i) {
        std::vector<int32_t> dice;
        for (int k = 0; k < 60; ++k)
            dice.push_back(int32_t(random() % 6 + 1));
        games.push_back(dice);
    }
    for (size_t g = 0; g < games.size(); ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        Room room;
        TestGame played, caughtUp;
        for (GameState* s : {&played.state, &caughtUp.state}) {
            s->board = board;
            s->pause = noPause;
            placeOnField(board, s->piece1, 0);
            placeOnField(board, s->piece2, 0);
        }
        GameState& s = played.state;
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        // Failures are noted, not returned on, so that the transcript's capture always ends.
        for (int32_t die : games[g]) {
            if (room.winner() != 0)
                break;
            room.addDie(board, die);
            rollAndMove(s, die);
            const Position at = positionOf(board, s.game);
            EXPECT_EQ(s.game.dice, room.dice());
            for (int player : {1, 2}) {
                EXPECT_EQ(room.field(player), at.field[size_t(player - 1)]) << "roll " << room.dice().size();
                EXPECT_EQ(pieceOf(s, player).trackIndex, at.field[size_t(player - 1)]);
            }
            EXPECT_EQ(room.winner(), at.winner);
            EXPECT_EQ(room.seatToRoll(), at.toRoll());
            if (testing::Test::HasFailure())
                break;
        }
        testing::internal::GetCapturedStdout();
        catchUp(caughtUp.state, games[g]);
        EXPECT_EQ(caughtUp.state.game.dice, s.game.dice);
        for (int player : {1, 2}) {
            const Piece &a = pieceOf(s, player), &b = pieceOf(caughtUp.state, player);
            EXPECT_EQ(std::make_tuple(a.trackIndex, a.x, a.y), std::make_tuple(b.trackIndex, b.x, b.y));
        }
        if (g >= 3) {
            EXPECT_NE(room.winner(), 0) << "sixty dice end a game";
        }
    }
}

}  // namespace
