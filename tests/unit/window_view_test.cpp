// The enlarged window: each board pixel a square block of the window, and the clicks of the
// pass, die button and end menu alike, mapped back to the board.
#include "board_data.h"
#include "board_fixture.h"
#include "game_loop.h"
#include "new_game.h"
#include "sdl_fixture.h"
#include "window_view.h"

#include <gtest/gtest.h>

namespace {

void pushLeftPress(int x, int y)
{
    SDL_Event e{};
    e.button.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    SDL_PushEvent(&e);
}

class Enlarged : public testing::Test {
protected:
    // The window is kFactor times the 800 x 600 board in each direction. A fresh game is then set
    // up on it.
    void SetUp() override
    {
        game.state.pictures.window = newSurface(800 * kFactor, 600 * kFactor);
        newGame();
    }
    void TearDown() override
    {
        SDL_FreeSurface(game.state.pictures.window);
    }
    // Whatever resetGame prints is captured and thrown away, so it never shows up in a test's
    // output.
    void newGame()
    {
        testing::internal::CaptureStdout();
        resetGame(game.state);
        testing::internal::GetCapturedStdout();
    }
    // Runs one pass and returns what it printed. The first printed line shows whether the pass
    // rolled or started a new game.
    std::string pass()
    {
        testing::internal::CaptureStdout();
        runPass(game.state);
        return testing::internal::GetCapturedStdout();
    }

    // Each board pixel becomes a 3 x 3 block. So window x 1907 (635 * 3 + 2) still falls on board
    // x 635, while 1908 falls on 636.
    static constexpr int kFactor = 3;
    TestGame game;
};

TEST_F(Enlarged, EachBoardPixelBecomesASquareBlock)
{
    const Pictures& p = game.state.pictures;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            fillRect(p.screen, x, y, 1, 1, rgb(Uint8(x), Uint8(y), Uint8(x / 256 + 4 * (y / 256))));
    showFrame(p);
    for (int y = 0; y < 600 * kFactor; ++y)
        for (int x = 0; x < 800 * kFactor; ++x)
            ASSERT_EQ(pixelAt(p.window, x, y), pixelAt(p.screen, x / kFactor, y / kFactor))
                << x << "," << y;
}

// Window pixels either side of each edge of the die button and of the new-game button: a
// window pixel counts where its board pixel does.
TEST_F(Enlarged, ClicksMapBackToTheBoard)
{
    GameState& s = game.state;
    const struct { const char* what; int x, y; bool rolls; } dieClicks[] = {
        {"left, outside", 635 * kFactor + kFactor - 1, 240 * kFactor, false},
        {"left, inside", 636 * kFactor, 240 * kFactor, true},
        {"right, inside", 728 * kFactor + kFactor - 1, 240 * kFactor, true},
        {"right, outside", 729 * kFactor, 240 * kFactor, false},
        {"top, outside", 680 * kFactor, 198 * kFactor + kFactor - 1, false},
        {"bottom, inside", 680 * kFactor, 285 * kFactor + kFactor - 1, true},
    };
    for (const auto& c : dieClicks) {
        SCOPED_TRACE(c.what);
        // Each die click starts from a new game, so an earlier roll cannot change where the next
        // click lands.
        newGame();
        pushLeftPress(c.x, c.y);
        // rfind from position 0 is true only when the output begins with the roll's first line.
        EXPECT_EQ(pass().rfind("wuerfeln...", 0) == 0, c.rolls);
    }
    const struct { const char* what; int x, y; bool newGame; } menuClicks[] = {
        {"left of the new-game button", 290 * kFactor + kFactor - 1, 460 * kFactor, false},
        {"on its left column", 291 * kFactor, 460 * kFactor, true},
        {"on its bottom row", 340 * kFactor, 486 * kFactor + kFactor - 1, true},
        {"below it", 340 * kFactor, 487 * kFactor, false},
    };
    for (const auto& c : menuClicks) {
        SCOPED_TRACE(c.what);
        // Dice that player 1 has won with, so the pass shows the end menu with its new-game
        // button.
        s.game.dice = diceWonBy(s.board, 1);
        pushLeftPress(c.x, c.y);
        EXPECT_EQ(pass().rfind("Neues Spiel", 0) == 0, c.newGame);
    }
}

} // namespace
