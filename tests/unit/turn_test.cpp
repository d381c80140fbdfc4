// The turn: rolls with a known random sequence, the order of play, the win, every way the red
// and blue fields chain within one move, and the events told at the transcript's moments.
#include "board_fixture.h"
#include "catch_up.h"
#include "frames.h"
#include "sdl_fixture.h"
#include "told_events.h"
#include "turn.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::string rollLines(int32_t die)
{
    return "wuerfeln...\nEs wurde eine " + std::to_string(die) + " gewuerfelt\n";
}

// The roll's own pauses come first: 60 frames of the rolling die.
constexpr int kRollPauses = 60;
constexpr Uint32 kRollPausedMs = 1100;

class ATurn : public testing::Test {
protected:
    // The game where player is to roll from field `from`, the pieces drawn where it stands.
    void standToRollFrom(int player, int32_t from)
    {
        GameState& s = game.state;
        s.game.dice.clear();
        catchUp(s, diceToRollFrom(s.board, player, from));
    }
    std::string roll(int32_t die)
    {
        testing::internal::CaptureStdout();
        rollAndMove(game.state, die);
        return testing::internal::GetCapturedStdout();
    }
    // Moves a player's piece from a field by a die value and returns the transcript after the
    // roll's own two lines.
    std::string move(int player, int32_t from, int32_t die)
    {
        standToRollFrom(player, from);
        std::string lines = roll(die);
        const std::string rolled = rollLines(die);
        EXPECT_EQ(lines.substr(0, rolled.size()), rolled);
        return lines.substr(std::min(rolled.size(), lines.size()));
    }

    TestGame game;
};

TEST_F(ATurn, ARollPlaysTheAnimationReportsTheResultAndMovesThePlayerWhoseTurnItIs)
{
    GameState& s = game.state;
    catchUp(s, {2, 4, 1});
    // The rolling rows: player 1's red, player 2's green; the last frame shows the die at 590.
    fillRect(s.pictures.dieAnimSheet, 0, 0, 1500, 77, rgb(255, 0, 0));
    fillRect(s.pictures.dieAnimSheet, 0, 77, 1500, 77, rgb(0, 255, 0));
    EXPECT_EQ(roll(3), rollLines(3) + "Player 2 auf 7: 107, 207\n");
    EXPECT_EQ(TestGame::pausedMs, kRollPausedMs);
    EXPECT_EQ(s.game.dice, (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(dieValue(s), 3);
    EXPECT_EQ(dieColumn(s), 59);
    EXPECT_EQ(rollingPlayer(s), 2);
    EXPECT_EQ(nextMover(s), 1);
    EXPECT_EQ(s.piece1.trackIndex, 3);
    EXPECT_TRUE(rectIs(s.pictures.screen, 590, 500, 75, 77, rgb(0, 255, 0)));
    EXPECT_EQ(pixelAt(s.pictures.screen, 589, 500), rgb(0, 0, 0));
}

TEST_F(ATurn, PlayersAlternateStartingWithPlayerOne)
{
    GameState& s = game.state;
    std::srand(7);
    int expectedField[3] = {0, 0, 0};
    for (int rolls = 1; rolls <= 4; ++rolls) {
        int mover = rolls % 2 == 1 ? 1 : 2;
        EXPECT_EQ(nextMover(s), mover);
        roll(std::rand() % 6 + 1);
        expectedField[mover] += dieValue(s);
        EXPECT_EQ(s.game.dice.size(), size_t(rolls));
        EXPECT_EQ(rollingPlayer(s), mover);
        EXPECT_EQ(nextMover(s), 3 - mover);
        EXPECT_EQ(s.piece1.trackIndex, expectedField[1]);
        EXPECT_EQ(s.piece2.trackIndex, expectedField[2]);
    }
}

TEST_F(ATurn, AMovePastFieldSeventeenWinsOnTheGoal)
{
    const struct { int from, die; bool wins; } cases[] = {
        {11, 6, false}, {12, 6, true}, {17, 1, true}, {17, 2, true}, {17, 3, true},
        {17, 4, true}, {17, 5, true}, {17, 6, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.die));
        std::string lines = move(1, c.from, c.die);
        int field = c.wins ? 18 : c.from + c.die;
        std::string where = "Player 1 auf " + std::to_string(field) + ": " +
                            std::to_string(100 + field) + ", " + std::to_string(200 + field) + "\n";
        EXPECT_EQ(lines, (c.wins ? "Player 1 hat gewonnen\n" : "") + where);
        EXPECT_EQ(winnerOf(game.state), c.wins ? 1 : 0);
        EXPECT_EQ(game.state.piece1.trackIndex, field);
    }
}

TEST_F(ATurn, AWinnerStandsOnTheTracksLastEntryAsFieldEighteen)
{
    for (int fields : {19, 25, 12}) {
        SCOPED_TRACE(fields);
        game.state.board = straightTrack(fields);
        int last = fields - 1;
        EXPECT_EQ(move(1, 17, 2), "Player 1 hat gewonnen\nPlayer 1 auf 18: " +
                                      std::to_string(100 + last) + ", " +
                                      std::to_string(200 + last) + "\n");
        EXPECT_EQ(game.state.piece1.x, 100 + last);
        EXPECT_EQ(game.state.piece1.trackIndex, 18);
    }
}

TEST_F(ATurn, PlayerTwosWinIsPlayerTwos)
{
    EXPECT_EQ(move(2, 15, 5), "Player 2 hat gewonnen\nPlayer 2 auf 18: 118, 218\n");
    EXPECT_EQ(winnerOf(game.state), 2);
    EXPECT_EQ(frameContent(game.state).player2Won, true);
    EXPECT_EQ(frameContent(game.state).player1Won, false);
}

TEST_F(ATurn, ADieAfterAWinOrNoFaceIsNotPlayed)
{
    GameState& s = game.state;
    for (int32_t die : {0, 7, -1}) {
        SCOPED_TRACE(die);
        standToRollFrom(1, 3);
        const Game before = s.game;
        EXPECT_EQ(roll(die), "");
        EXPECT_EQ(s.game.dice, before.dice);
        EXPECT_EQ(s.piece1.trackIndex, 3);
    }
    move(2, 15, 5);
    const Game won = s.game;
    TestGame::pausedMs = 0;
    EXPECT_EQ(roll(4), "");
    EXPECT_EQ(s.game.dice, won.dice);
    EXPECT_EQ(TestGame::pausedMs, 0u);
}

TEST_F(ATurn, RedAndBlueFieldsChainAtMostOnceEach)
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
        game.state.board = straightTrack(19, c.red, c.blue);
        standToRollFrom(c.player, c.from);
        TestGame::pausedMs = 0;
        std::string lines = roll(c.die);
        std::string where = "Player " + std::to_string(c.player) + " auf " +
                            std::to_string(c.field) + ": " + std::to_string(100 + c.field) +
                            ", " + std::to_string(200 + c.field) + "\n";
        EXPECT_EQ(lines, rollLines(c.die) + c.effectLines + where);
        EXPECT_EQ(pieceOf(game.state, c.player).trackIndex, c.field);
        EXPECT_EQ(TestGame::pausedMs, kRollPausedMs + c.pausedMs);
    }
}

TEST_F(ATurn, ABlueFieldNearTheGoalWins)
{
    for (int blueField : {16, 17}) {
        SCOPED_TRACE(blueField);
        game.state.board = straightTrack(19, {5, 9, 11}, {blueField, 2});
        EXPECT_EQ(move(1, blueField - 3, 3),
                  "P1 ist auf blauem Feld\nPlayer 1 hat gewonnen\nPlayer 1 auf 18: 118, 218\n");
        EXPECT_EQ(winnerOf(game.state), 1);
    }
}

// The page narrates from these; each is told where the transcript prints its line.
TEST_F(ATurn, TellsEachEventAtItsLineOfTheTranscript)
{
    game.state.board = straightTrack(19, {7, 9, 12}, {5, 16});
    auto rollTold = [&](int32_t die) {
        toldIntoTranscript = true;
        std::string lines = roll(die);
        toldIntoTranscript = false;
        return lines;
    };
    standToRollFrom(2, 3);
    EXPECT_EQ(rollTold(4), "wuerfeln...\n> rolling 2\nEs wurde eine 4 gewuerfelt\n> roll 2 4\n"
                       "> landing 2 7\nP2 ist auf rotem Feld\n> red 2 5\n"
                       "P2 ist auf blauem Feld\n> blue 2 7\nPlayer 2 auf 7: 107, 207\n");
    standToRollFrom(1, 13);
    EXPECT_EQ(rollTold(3), "wuerfeln...\n> rolling 1\nEs wurde eine 3 gewuerfelt\n> roll 1 3\n"
                       "> landing 1 16\nP1 ist auf blauem Feld\n> blue 1 18\n"
                       "Player 1 hat gewonnen\n> win 1\nPlayer 1 auf 18: 118, 218\n");
    // Past the goal the landing names the field the die reaches.
    standToRollFrom(2, 15);
    EXPECT_EQ(rollTold(6), "wuerfeln...\n> rolling 2\nEs wurde eine 6 gewuerfelt\n> roll 2 6\n"
                       "> landing 2 21\nPlayer 2 hat gewonnen\n> win 2\n"
                       "Player 2 auf 18: 118, 218\n");
}

TEST_F(ATurn, TheBannerFlashesOverTheBoardWithTheLandedDie)
{
    GameState& s = game.state;
    s.board = straightTrack(19, {5, 9, 13}, {2, 15});
    SDL_Surface* banners = s.pictures.fieldBannerSheet;
    fillRect(banners, 0, 0, 271, 192, rgb(0, 0, 255));
    fillRect(banners, 271, 0, 271, 192, rgb(255, 0, 0));
    fillRect(banners, 542, 0, 271, 192, rgb(255, 255, 255));
    fillRect(s.pictures.dieAnimSheet, 4 * 75, 154, 75, 77, rgb(0, 200, 0));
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

TEST_F(ATurn, EventsDuringTheRollAreDroppedOnABoardWithoutMarkedFields)
{
    // No red or blue field, so only the roll itself can drop what arrives.
    game.state.pause = pushEventsDuringAPause;
    EXPECT_EQ(roll(4),
              "wuerfeln...\n" + repeat("MAUSKLICK\n", 60) +
                  "Es wurde eine 4 gewuerfelt\nPlayer 1 auf 4: 104, 204\n");
    SDL_Event e;
    EXPECT_EQ(SDL_PollEvent(&e), 0);
}

TEST_F(ATurn, ClicksDuringAFieldEffectAreDroppedUpToTheMove)
{
    game.state.board = straightTrack(19, {5, 9, 13}, {2, 15});
    // Each pause of the roll and the effect sees a left press on the die button arrive.
    game.state.pause = [](Uint32) { pushPressOnDieButton(SDL_BUTTON_LEFT); };
    EXPECT_EQ(roll(5), "wuerfeln...\n" + repeat("MAUSKLICK\n", kRollPauses) +
                           "Es wurde eine 5 gewuerfelt\nP1 ist auf rotem Feld\n" +
                           repeat("MAUSKLICK\n", 7) + "Player 1 auf 3: 103, 203\n");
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

// The effect's pauses, after the roll's: 0 to 5 the banner pictures (two per flash, the queue
// emptied after each flash), 6 the pause before the move (the queue emptied after it). A press
// is dropped by the first drain after it, not by a later one.
TEST_F(ATurn, EachDrainOfAFieldEffectDropsWhatCameSinceThePreviousOne)
{
    game.state.board = straightTrack(19, {5, 9, 13}, {2, 15});
    const struct { int arrivesIn; std::vector<int> stillWaitingIn; } cases[] = {
        {0, {1}}, {1, {}},  // first flash
        {2, {3}}, {3, {}},  // second flash
        {4, {5}}, {5, {}},  // third flash
        {6, {}},            // the pause before the move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("press in pause " + std::to_string(c.arrivesIn));
        standToRollFrom(1, 0);
        pressArrivesIn = kRollPauses + c.arrivesIn;
        pauseCount = 0;
        pausesSeeingThePress.clear();
        game.state.pause = pressInOnePause;
        EXPECT_EQ(roll(5), rollLines(5) + "P1 ist auf rotem Feld\nMAUSKLICK\nPlayer 1 auf 3: 103, 203\n");
        EXPECT_EQ(pauseCount, kRollPauses + 7);
        std::vector<int> stillWaitingIn;
        for (int pause : c.stillWaitingIn)
            stillWaitingIn.push_back(kRollPauses + pause);
        EXPECT_EQ(pausesSeeingThePress, stillWaitingIn);
        SDL_Event e;
        EXPECT_EQ(SDL_PollEvent(&e), 0);
    }
}

} // namespace
