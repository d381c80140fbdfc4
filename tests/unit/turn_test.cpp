// The turn: rolls with a known random sequence, the order of play, the win, and every way
// the red and blue fields chain within one move.
#include "board_data.h"
#include "sdl_fixture.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::string repeat(const std::string& line, int times)
{
    std::string lines;
    while (times-- > 0)
        lines += line;
    return lines;
}

class Turn : public testing::Test {
protected:
    void SetUp() override { useStraightTrack(19); }
    void TearDown() override { clearBoardData(); }


    // Moves a player's piece from a field by a die value and returns the transcript.
    std::string move(int player, int from, int die)
    {
        GameState& s = game.state;
        pieceOf(s, player).trackIndex = from;
        s.dieValue = die;
        s.turn.rollCount = player;  // the player's first roll
        testing::internal::CaptureStdout();
        movePiece(s, player);
        return testing::internal::GetCapturedStdout();
    }

    TestGame game;
};

TEST_F(Turn, ARollPlaysTheAnimationReportsTheResultAndMovesThePlayerWhoseTurnItIs)
{
    GameState& s = game.state;
    s.turn.rollCount = 1;
    s.player2.trackIndex = 4;
    // The rolling rows: player 1's red, player 2's green; the last frame shows the die at 590.
    fillRect(s.pictures.dieAnimSheet, 0, 0, 1500, 77, rgb(255, 0, 0));
    fillRect(s.pictures.dieAnimSheet, 0, 77, 1500, 77, rgb(0, 255, 0));
    testing::internal::CaptureStdout();
    rollAndMove(s, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "wuerfeln...\nEs wurde eine 3 gewuerfelt\nPlayer 2 auf 7: 107, 207\n");
    EXPECT_EQ(TestGame::pausedMs, 1100u);
    EXPECT_EQ(s.turn.rollCount, 2);
    EXPECT_EQ(s.dieValue, 3);
    EXPECT_EQ(s.dieColumn, 59);
    EXPECT_EQ(s.turn.rollingPlayer(), 2);
    EXPECT_EQ(s.turn.nextMover(), 1);
    EXPECT_EQ(s.player1.trackIndex, 0);
    EXPECT_TRUE(rectIs(s.pictures.screen, 590, 500, 75, 77, rgb(0, 255, 0)));
    EXPECT_EQ(pixelAt(s.pictures.screen, 589, 500), rgb(0, 0, 0));
}

TEST_F(Turn, PlayersAlternateStartingWithPlayerOne)
{
    GameState& s = game.state;
    std::srand(7);
    int expectedField[3] = {0, 0, 0};
    for (int roll = 1; roll <= 4; ++roll) {
        int mover = roll % 2 == 1 ? 1 : 2;
        EXPECT_EQ(s.turn.nextMover(), mover);
        testing::internal::CaptureStdout();
        rollAndMove(s, std::rand() % 6 + 1);
        testing::internal::GetCapturedStdout();
        expectedField[mover] += s.dieValue;
        EXPECT_EQ(s.turn.rollCount, roll);
        EXPECT_EQ(s.turn.rollingPlayer(), mover);
        EXPECT_EQ(s.turn.nextMover(), 3 - mover);
        EXPECT_EQ(s.player1.trackIndex, expectedField[1]);
        EXPECT_EQ(s.player2.trackIndex, expectedField[2]);
    }
}

TEST_F(Turn, AMovePastFieldSeventeenWinsOnTheGoal)
{
    const struct { int from, die; bool wins; } cases[] = {
        {11, 6, false}, {12, 6, true}, {17, 1, true}, {17, 2, true}, {17, 3, true},
        {17, 4, true}, {17, 5, true}, {17, 6, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.die));
        game.state.player1Won = false;
        std::string lines = move(1, c.from, c.die);
        int field = c.wins ? 18 : c.from + c.die;
        std::string where = "Player 1 auf " + std::to_string(field) + ": " +
                            std::to_string(100 + field) + ", " + std::to_string(200 + field) + "\n";
        EXPECT_EQ(lines, (c.wins ? "Player 1 hat gewonnen\n" : "") + where);
        EXPECT_EQ(game.state.player1Won, c.wins);
        EXPECT_EQ(game.state.player1.trackIndex, field);
    }
}

TEST_F(Turn, AWinnerStandsOnTheTracksLastEntryAsFieldEighteen)
{
    for (int fields : {19, 25, 12}) {
        SCOPED_TRACE(fields);
        useStraightTrack(fields);
        game.state.player1Won = false;
        int last = fields - 1;
        EXPECT_EQ(move(1, 17, 2), "Player 1 hat gewonnen\nPlayer 1 auf 18: " +
                                      std::to_string(100 + last) + ", " +
                                      std::to_string(200 + last) + "\n");
        EXPECT_EQ(game.state.player1.x, 100 + last);
        EXPECT_EQ(game.state.player1.trackIndex, 18);
    }
}

TEST_F(Turn, PlayerTwosWinSetsOnlyItsFlag)
{
    EXPECT_EQ(move(2, 15, 5), "Player 2 hat gewonnen\nPlayer 2 auf 18: 118, 218\n");
    EXPECT_TRUE(game.state.player2Won);
    EXPECT_FALSE(game.state.player1Won);
}

TEST_F(Turn, RedAndBlueFieldsChainAtMostOnceEach)
{
    const struct {
        const char* what;
        std::vector<int> red, blue;
        int player, from, die, field;
        const char* effectLines;
        Uint32 pausedMs;
    } cases[] = {
        {"plain field", {5, 9, 13}, {2, 15}, 1, 0, 3, 3, "", 0},
        {"red", {5, 9, 13}, {2, 15}, 1, 1, 4, 3, "P1 ist auf rotem Feld\n", 2700},
        {"red onto red", {5, 7, 13}, {2, 15}, 1, 3, 4, 5, "P1 ist auf rotem Feld\n", 2700},
        {"red onto blue", {7, 9, 13}, {5, 15}, 2, 3, 4, 7,
         "P2 ist auf rotem Feld\nP2 ist auf blauem Feld\n", 5400},
        {"blue onto red", {8, 9, 13}, {6, 15}, 2, 2, 4, 8, "P2 ist auf blauem Feld\n", 2700},
        {"blue onto blue", {9, 11, 13}, {6, 8}, 1, 2, 4, 8, "P1 ist auf blauem Feld\n", 2700},
        {"fourth red is no red", {5, 9, 13, 4}, {2, 15}, 1, 0, 4, 4, "", 0},
        {"third blue is no blue", {5, 9, 13}, {2, 15, 4}, 1, 0, 4, 4, "", 0},
        {"red on field 1 goes to the start", {1, 9, 13}, {2, 15}, 1, 0, 1, 0,
         "P1 ist auf rotem Feld\n", 2700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useFieldsOnStraightTrack(c.red, c.blue);
        TestGame::pausedMs = 0;
        std::string lines = move(c.player, c.from, c.die);
        std::string where = "Player " + std::to_string(c.player) + " auf " +
                            std::to_string(c.field) + ": " + std::to_string(100 + c.field) +
                            ", " + std::to_string(200 + c.field) + "\n";
        EXPECT_EQ(lines, c.effectLines + where);
        EXPECT_EQ(pieceOf(game.state, c.player).trackIndex, c.field);
        EXPECT_EQ(TestGame::pausedMs, c.pausedMs);
    }
}

TEST_F(Turn, ABlueFieldNearTheGoalWins)
{
    for (int blueField : {16, 17}) {
        SCOPED_TRACE(blueField);
        useFieldsOnStraightTrack({5, 9, 13}, {blueField, 2});
        game.state.player1Won = false;
        EXPECT_EQ(move(1, blueField - 3, 3),
                  "P1 ist auf blauem Feld\nPlayer 1 hat gewonnen\nPlayer 1 auf 18: 118, 218\n");
        EXPECT_TRUE(game.state.player1Won);
    }
}

TEST_F(Turn, TheBannerFlashesOverTheBoardWithTheLandedDie)
{
    GameState& s = game.state;
    useFieldsOnStraightTrack({5, 9, 13}, {2, 15});
    SDL_Surface* banners = s.pictures.fieldBannerSheet;
    fillRect(banners, 0, 0, 271, 192, rgb(0, 0, 255));
    fillRect(banners, 271, 0, 271, 192, rgb(255, 0, 0));
    fillRect(banners, 542, 0, 271, 192, rgb(255, 255, 255));
    fillRect(s.pictures.dieAnimSheet, 4 * 75, 154, 75, 77, rgb(0, 200, 0));
    s.dieColumn = 59;
    move(1, 0, 5);
    // The last flash shows the red banner; the landed die of player 1's face 5 is there too.
    EXPECT_TRUE(rectIs(s.pictures.screen, 264, 204, 271, 192, rgb(255, 0, 0)));
    EXPECT_TRUE(rectIs(s.pictures.screen, 590, 500, 75, 77, rgb(0, 200, 0)));
}

void pushPressOnDieButton(Uint8 button)
{
    SDL_Event e{};
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = 680;
    e.button.y = 240;
    SDL_PushEvent(&e);
}

// Each pause sees a left press on the die button, a right press, Escape and a close request
// arrive.
void pushEventsDuringAPause(Uint32)
{
    pushPressOnDieButton(SDL_BUTTON_LEFT);
    pushPressOnDieButton(SDL_BUTTON_RIGHT);
    SDL_Event key{};
    key.key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

TEST_F(Turn, EventsDuringTheRollAreDroppedOnABoardWithoutMarkedFields)
{
    // No red or blue field, so only the roll itself can drop what arrives.
    useFieldsOnStraightTrack({}, {});
    game.state.pause = pushEventsDuringAPause;
    testing::internal::CaptureStdout();
    rollAndMove(game.state, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "wuerfeln...\n" + repeat("MAUSKLICK\n", 60) +
                  "Es wurde eine 4 gewuerfelt\nPlayer 1 auf 4: 104, 204\n");
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST_F(Turn, ClicksDuringAFieldEffectAreDroppedUpToTheMove)
{
    useFieldsOnStraightTrack({5, 9, 13}, {2, 15});
    // Each pause of the effect sees a left press on the die button arrive.
    game.state.pause = [](Uint32) { pushPressOnDieButton(SDL_BUTTON_LEFT); };
    std::string lines = move(1, 0, 5);
    EXPECT_EQ(lines, "P1 ist auf rotem Feld\n" + repeat("MAUSKLICK\n", 7) + "Player 1 auf 3: 103, 203\n");
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

// One press, arriving in one pause of the effect; each later pause notes whether it still
// waits in the queue.
int pressArrivesIn;
int pauseCount;
std::vector<int> pausesSeeingThePress;

void pressInOnePause(Uint32)
{
    SDL_PumpEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0)
        pausesSeeingThePress.push_back(pauseCount);
    if (pauseCount == pressArrivesIn)
        pushPressOnDieButton(SDL_BUTTON_LEFT);
    ++pauseCount;
}

// The effect's pauses: 0 to 5 the banner pictures (two per flash, the queue emptied after each
// flash), 6 the pause before the move (the queue emptied after it). A press is dropped by the
// first drain after it, not by a later one.
TEST_F(Turn, EachDrainOfAFieldEffectDropsWhatCameSinceThePreviousOne)
{
    useFieldsOnStraightTrack({5, 9, 13}, {2, 15});
    game.state.pause = pressInOnePause;
    const struct { int arrivesIn; std::vector<int> stillWaitingIn; } cases[] = {
        {0, {1}}, {1, {}},  // first flash
        {2, {3}}, {3, {}},  // second flash
        {4, {5}}, {5, {}},  // third flash
        {6, {}},            // the pause before the move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("press in pause " + std::to_string(c.arrivesIn));
        pressArrivesIn = c.arrivesIn;
        pauseCount = 0;
        pausesSeeingThePress.clear();
        EXPECT_EQ(move(1, 0, 5), "P1 ist auf rotem Feld\nMAUSKLICK\nPlayer 1 auf 3: 103, 203\n");
        EXPECT_EQ(pauseCount, 7);
        EXPECT_EQ(pausesSeeingThePress, c.stillWaitingIn);
        SDL_Event e;
        EXPECT_EQ(SDL_PollEvent(&e), 0);
    }
}

} // namespace
