// A game caught up with a room's rolls stands exactly where playing those rolls leaves it:
// every value the frame is drawn from, and the fields, with no output and no pause; the page
// is told the state.
#include "board_fixture.h"
#include "catch_up.h"
#include "frames.h"
#include "new_game.h"
#include "sdl_fixture.h"
#include "told_events.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

auto where(const GameState& s)
{
    return std::make_tuple(s.piece1.trackIndex, s.piece2.trackIndex, s.game.dice);
}

class CatchUp : public testing::Test {
protected:
    // Red 5 and 9, blue 7 (so 9 leads back to itself) and 16 (which wins); longer than the
    // goal's 19 fields, so that a winner stands on the track's last point, not on field 18's.
    void SetUp() override { game.state.board = straightTrack(25, {5, 9, 14}, {7, 16}); }

    TestGame game;
};

TEST_F(CatchUp, PlacesThePiecesTurnAndDieAsPlayingTheRollsWould)
{
    const std::vector<std::vector<int32_t>> games = {
        {},
        {3, 4},
        {5, 1},              // player 1 on red 5, back to 3
        {9},                 // red 9 back to blue 7, forward to 9 again
        {2, 5, 5},           // player 2 on red 5; player 1 on blue 7 to 9, no red test after
        {6, 6, 6, 6, 4},     // player 1 from 12 onto blue 16: past 17, wins
        {1, 6, 1, 6, 1, 6},  // player 2 wins on 18
        {6, 1, 6, 1, 6, 3},  // a roll after player 1's win is never played
    };
    for (const auto& dice : games) {
        SCOPED_TRACE(testing::PrintToString(dice));
        GameState& s = game.state;
        testing::internal::CaptureStdout();
        resetGame(s);
        for (int32_t die : dice)
            rollAndMove(s, die);
        testing::internal::GetCapturedStdout();
        const FrameContent played = frameContent(s);
        const auto playedWhere = where(s);

        testing::internal::CaptureStdout();
        resetGame(s);
        testing::internal::GetCapturedStdout();
        TestGame::pausedMs = 0;
        testing::internal::CaptureStdout();
        catchUp(s, dice);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(TestGame::pausedMs, 0u);
        EXPECT_TRUE(frameContent(s) == played);
        EXPECT_EQ(where(s), playedWhere);
    }
}

TEST_F(CatchUp, TellsThePageTheNamesDiceFieldsTurnAndWinner)
{
    GameState& s = game.state;
    s.game.name1 = "Anna";
    s.game.name2 = "Bert";
    const struct { std::vector<int32_t> dice; const char* told; } cases[] = {
        {{}, "state Anna Bert dice fields 0 0 toRoll 1 winner 0"},
        {{5, 1}, "state Anna Bert dice 5 1 fields 3 1 toRoll 1 winner 0"},
        // The roll after the win is not the game's.
        {{6, 1, 6, 1, 6, 3}, "state Anna Bert dice 6 1 6 1 6 fields 18 2 toRoll 2 winner 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        testing::internal::CaptureStdout();
        resetGame(s);
        testing::internal::GetCapturedStdout();
        toldEvents.clear();
        catchUp(s, c.dice);
        EXPECT_EQ(toldEvents, (std::vector<std::string>{c.told}));
    }
}

}  // namespace
