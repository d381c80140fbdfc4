// The server's rooms move the pieces exactly as the game does: whole games of dice played
// through a room and through the game's own turn, on the real board, field by field.
#include "board_data.h"
#include "board_files.h"
#include "piece_placement.h"
#include "room.h"
#include "sdl_fixture.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

TEST(RoomAndGame, WholeGamesGiveTheSamePositionsAndWinner)
{
    ASSERT_EQ(loadBoard(MOX_SOURCE_DIR), "");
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
        Room room;
        TestGame game;
        GameState& s = game.state;
        placeOnField(s.player1, 0);
        placeOnField(s.player2, 0);
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        for (int32_t die : games[g]) {
            if (room.winner() != 0)
                break;
            room.addDie(die);
            ++s.turn.rollCount;
            s.dieValue = die;
            movePiece(s, s.turn.rollingPlayer());
            ASSERT_EQ(room.field(1), s.player1.trackIndex) << "game " << g << " roll " << room.dice().size();
            ASSERT_EQ(room.field(2), s.player2.trackIndex) << "game " << g << " roll " << room.dice().size();
            ASSERT_EQ(room.winner() == 1, s.player1Won);
            ASSERT_EQ(room.winner() == 2, s.player2Won);
        }
        testing::internal::GetCapturedStdout();
        if (g >= 3) {
            EXPECT_NE(room.winner(), 0) << "sixty dice end a game";
        }
    }
    clearBoardData();
}

}  // namespace
