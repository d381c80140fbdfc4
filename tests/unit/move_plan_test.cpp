// The move plan: its steps on a small board, and the very moves the game's turn makes on the
// shipped board, for every field and die value.
#include "board_data.h"
#include "move_plan.h"
#include "sdl_fixture.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads a file from the source tree's data folder into parallel x and y lists. A non-empty message
// from parseCoordinates fails the test and names the file. Because the ASSERT sits in a void
// helper, it returns only from the helper, so the caller goes on with whatever lists it has.
void readShipped(const char* name, std::vector<int32_t>& xs, std::vector<int32_t>& ys)
{
    std::ifstream file(std::string(MOX_SOURCE_DIR "/data/") + name);
    std::stringstream text;
    text << file.rdbuf();
    std::string content = text.str();
    ASSERT_EQ(parseCoordinates(content.data(), content.size(), xs, ys), "") << name;
}

} // namespace

TEST(MovePlan, StepsRedBeforeBlueEachAtMostOnce)
{
    // A case gives the red and blue field numbers on a 19-field straight track, the start field,
    // the die, the colour steps in order, the field the plan ends on, and whether it wins. For
    // example, "red onto blue" goes from 3 by 4 to 7, a red field. Its red step goes to 5, a blue
    // field, and that blue step goes back to 7, where the plan ends.
    const struct {
        const char* what;
        std::vector<int> red, blue;
        int from, die;
        std::vector<FieldStep> steps;
        int end;
        bool wins;
    } cases[] = {
        {"plain field", {5, 9, 13}, {2, 15}, 0, 3, {}, 3, false},
        {"red onto red stays", {5, 7, 13}, {2, 15}, 3, 4, {{FieldColour::Red, 5}}, 5, false},
        {"red onto blue", {7, 9, 13}, {5, 15}, 3, 4,
         {{FieldColour::Red, 5}, {FieldColour::Blue, 7}}, 7, false},
        {"blue onto red stays", {8, 9, 13}, {6, 15}, 2, 4, {{FieldColour::Blue, 8}}, 8, false},
        {"fourth red is no red", {5, 9, 13, 4}, {2, 15}, 0, 4, {}, 4, false},
        {"red on field 1 goes to the start", {1, 9, 13}, {2, 15}, 0, 1,
         {{FieldColour::Red, 0}}, 0, false},
        {"blue near the goal wins", {5, 9, 13}, {16, 2}, 13, 3, {{FieldColour::Blue, 18}}, 18, true},
        {"past the track's end reads the goal's point", {5, 9, 13}, {2, 15}, 15, 6, {}, 21, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useStraightTrack(19);
        useFieldsOnStraightTrack(c.red, c.blue);
        MovePlan plan = planMove(c.from, c.die);
        // The landing is from + die before any step, and it is not clamped: the last case lands on
        // 15 + 6 = 21.
        EXPECT_EQ(plan.landing, c.from + c.die);
        ASSERT_EQ(plan.steps.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_EQ(plan.steps[i].colour, c.steps[i].colour);
            EXPECT_EQ(plan.steps[i].to, c.steps[i].to);
        }
        EXPECT_EQ(plan.end, c.end);
        EXPECT_EQ(plan.wins, c.wins);
        // For a winning plan fieldAfter gives kGoalIndex whatever end holds; otherwise it gives
        // end.
        EXPECT_EQ(fieldAfter(plan), c.wins ? kGoalIndex : c.end);
    }
    // The board lists are shared by every test, so the straight track is cleared before the next
    // test runs.
    clearBoardData();
}

TEST(MovePlan, IsTheMoveTheGamePlaysOnTheShippedBoard)
{
    TestGame game;
    clearBoardData();
    // The shipped track, red and blue coordinates fill the same lists the first test set through
    // useStraightTrack.
    readShipped("coords.dat", trackX, trackY);
    readShipped("coords-rot.dat", redFieldX, redFieldY);
    readShipped("coords-blau.dat", blueFieldX, blueFieldY);
    player1Letters = {0};
    int stepsSeen = 0;
    // Every start field from 0 up to and including kWinThreshold is tried with every die face from
    // 1 to 6.
    for (int32_t from = 0; from <= kWinThreshold; ++from) {
        for (int32_t die = 1; die <= 6; ++die) {
            SCOPED_TRACE("from " + std::to_string(from) + " by " + std::to_string(die));
            GameState& s = game.state;
            // movePiece changes the state, so the win flag, the position and the die are set again
            // for each pair.
            s.player1Won = false;
            s.player1.trackIndex = from;
            s.dieValue = die;
            // Stdout is captured so that each colour step's flash can be counted by the lines
            // ending in " Feld\n".
            testing::internal::CaptureStdout();
            movePiece(s, 1);
            std::string lines = testing::internal::GetCapturedStdout();
            MovePlan plan = planMove(from, die);
            EXPECT_EQ(s.player1.trackIndex, fieldAfter(plan));
            EXPECT_EQ(s.player1Won, plan.wins);
            size_t flashes = 0;
            // The search goes on from at + 1, so each match is counted once.
            for (size_t at = lines.find(" Feld\n"); at != std::string::npos;
                 at = lines.find(" Feld\n", at + 1))
                ++flashes;
            EXPECT_EQ(flashes, plan.steps.size());
            // The total keeps the comparison from passing on a board where no move ever steps.
            stepsSeen += int(plan.steps.size());
        }
    }
    // The shipped board has red and blue fields within reach.
    EXPECT_GT(stepsSeen, 0);
    // Leaves the shared lists empty for later tests.
    clearBoardData();
}
