// The loop: events of a pass, the end menu, a new game, and the frame and winner overlay.
#include "board_data.h"
#include "board_fixture.h"
#include "board_queries.h"
#include "drop_events.h"
#include "frames.h"
#include "game_loop.h"
#include "new_game.h"
#include "sdl_fixture.h"
#include "sprites.h"
#include "told_events.h"

#include <gtest/gtest.h>

namespace {

// Queues a mouse button event, with state matching the type, so presses and releases look as SDL
// delivers them. The coordinates are cut to Uint16, the width of the event's fields.
void pushClick(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 type = SDL_MOUSEBUTTONDOWN)
{
    SDL_Event e{};
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    SDL_PushEvent(&e);
}

// Queues a key press with only the symbol set; the modifiers stay zero.
void pushKey(SDLKey key)
{
    SDL_Event e{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void pushQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

bool queueIsEmpty()
{
    // Pumping first moves pending system events into the queue. The peek then sees what a pass
    // would still find, without removing it.
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0;
}

class Loop : public testing::Test {
protected:
    void SetUp() override
    {
        // Events left from an earlier test are dropped, so a pass sees only what this test pushes.
        drainQuietly();
        // Letter lists count from a, case aside, and end in 0. Anna gives 0 13 13 0 and Bert gives
        // 1 4 17 19.
        givePlayers(game.state, {"Anna", "Bert", {0, 13, 13, 0, 0}, {1, 4, 17, 19, 0}});
        // resetGame prints its placing lines. Capturing them keeps them out of the test output.
        testing::internal::CaptureStdout();
        resetGame(game.state);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { drainQuietly(); }
    static void drainQuietly()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {}
    }
    // Runs one loop pass and returns what it printed, so a roll can be recognised by its message.
    std::string pass()
    {
        testing::internal::CaptureStdout();
        runPass(game.state);
        return testing::internal::GetCapturedStdout();
    }

    TestGame game;
};

TEST_F(Loop, ALeftPressOnTheDieButtonRollsAndNothingElseDoes)
{
    const struct {
        const char* what;
        std::function<void()> events;
        bool rolls;
        bool running;
    } cases[] = {
        {"left press", [] { pushClick(680, 240); }, true, true},
        {"right press", [] { pushClick(680, 240, SDL_BUTTON_RIGHT); }, false, true},
        {"left release", [] { pushClick(680, 240, SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP); }, false, true},
        {"press beside the button", [] { pushClick(635, 240); }, false, true},
        {"last press counts", [] { pushClick(680, 240); pushClick(10, 10); }, false, true},
        {"press then Escape", [] { pushClick(680, 240); pushKey(SDLK_ESCAPE); }, false, false},
        {"close request", [] { pushQuit(); }, false, false},
        {"other key", [] { pushKey(SDLK_SPACE); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // running is set again for each case, because Escape and the close request clear it.
        game.state.running = true;
        c.events();
        std::string lines = pass();
        // Only a lone left press on the button records a die. "last press counts" shows that a
        // later press elsewhere cancels the roll.
        EXPECT_EQ(game.state.game.dice.size(), c.rolls ? 1u : 0u);
        // rfind at position 0 checks that the output starts with the roll message.
        EXPECT_EQ(lines.rfind("wuerfeln...", 0) == 0, c.rolls);
        EXPECT_EQ(game.state.running, c.running);
        // Every case must leave the queue empty: one pass consumes all pending events, not only
        // the first.
        EXPECT_TRUE(queueIsEmpty());
        testing::internal::CaptureStdout();
        // The next case starts again with no dice.
        resetGame(game.state);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(Loop, APassRedrawsTheWindowOnlyWhenItsContentChanged)
{
    GameState& s = game.state;
    SDL_Surface* screen = s.pictures.screen;
    SDL_FillRect(s.pictures.boardImage, nullptr, rgb(10, 10, 10));
    const Uint32 mark = rgb(255, 0, 255);
    // The first pass draws the frame. The mark is then painted, and the right click gives a pass
    // with no change, so the mark surviving shows nothing was redrawn.
    pass();
    fillRect(screen, 0, 0, 5, 5, mark);
    pushClick(100, 100, SDL_BUTTON_RIGHT);
    pass();
    EXPECT_EQ(pixelAt(screen, 0, 0), mark);
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"roll", [&] { s.game.dice = {3}; }},
        {"die", [&] { s.game.dice = {4}; }},
        {"piece", [&] { s.piece2.x = 300; }},
        {"win", [&] { s.game.dice = diceWonBy(s.board, 1); }},
    };
    // Each change alone must make the next pass repaint the corner with the board colour.
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        fillRect(screen, 0, 0, 5, 5, mark);
        change();
        pass();
        EXPECT_EQ(pixelAt(screen, 0, 0), rgb(10, 10, 10));
    }
}

TEST_F(Loop, AfterAWinOnlyTheEndMenuAnswers)
{
    GameState& s = game.state;
    const std::vector<int32_t> won = diceWonBy(s.board, 2);
    s.game.dice = won;
    // The piece is moved off the start so that the reset to 0 after the new game is visible below.
    s.piece1.trackIndex = 12;
    pushClick(680, 240);
    // After the win, a press on the die button prints nothing and leaves the dice as they were.
    EXPECT_EQ(pass(), "");
    EXPECT_EQ(s.game.dice, won);

    toldEvents.clear();
    // (340, 460) lies inside the new-game button, whose bounds are 291..387 by 432..486.
    pushClick(340, 460);
    EXPECT_EQ(pass(), "Neues Spiel\nPlayer 1 aufs Startfeld gesetzt\nPlayer 2 aufs Startfeld gesetzt\n");
    EXPECT_EQ(toldEvents, (std::vector<std::string>{"newGame Anna Bert"}));
    EXPECT_EQ(winnerOf(s), 0);
    EXPECT_TRUE(s.game.dice.empty());
    EXPECT_EQ(s.game.name2, "Bert");
    EXPECT_EQ(dieValue(s), 0);
    EXPECT_EQ(dieColumn(s), 1000);
    EXPECT_EQ(nextMover(s), 1);
    EXPECT_EQ(rollingPlayer(s), 1);
    EXPECT_EQ(s.piece1.trackIndex, 0);
    EXPECT_EQ(s.piece1.x, 100);
    EXPECT_EQ(s.piece2.letter, 1);

    s.game.dice = diceWonBy(s.board, 1);
    // (460, 460) lies inside the quit button, which ends the loop.
    pushClick(460, 460);
    pass();
    EXPECT_FALSE(s.running);
}

TEST_F(Loop, APieceWhoseInitialHasNoGlyphShowsTheQuestionMark)
{
    game.state.letters1 = {-33, 4, 0};  // ß, as the reader leaves it
    testing::internal::CaptureStdout();
    resetGame(game.state);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Player 1 aufs Startfeld gesetzt\nPlayer 2 aufs Startfeld gesetzt\n");
    // -33 has no column on the sheet, so the piece falls back to '?'.
    EXPECT_EQ(game.state.piece1.letter, '?');
    EXPECT_EQ(game.state.piece2.letter, 1);
}

TEST_F(Loop, DropPendingEventsDropsEverythingAndCountsLeftPresses)
{
    pushClick(1, 1);
    pushClick(2, 2);
    pushClick(3, 3, SDL_BUTTON_RIGHT);
    pushKey(SDLK_ESCAPE);
    pushQuit();
    pushClick(4, 4);
    testing::internal::CaptureStdout();
    // Only the three left presses, at (1,1), (2,2) and (4,4), print. The right press, Escape and
    // quit are dropped silently, and the press queued after the quit still counts.
    dropPendingEvents();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MAUSKLICK\nMAUSKLICK\nMAUSKLICK\n");
    EXPECT_TRUE(queueIsEmpty());
}

TEST_F(Loop, BeforeTheFirstRollNeitherPipsNorLandedDieShow)
{
    GameState& s = game.state;
    Pictures& p = s.pictures;
    // Each sheet gets a colour of its own, so the frame shows which sheet was drawn where.
    SDL_FillRect(p.boardImage, nullptr, rgb(10, 10, 10));
    SDL_FillRect(p.pipsSheet, nullptr, rgb(200, 0, 0));
    SDL_FillRect(p.dieAnimSheet, nullptr, rgb(0, 200, 0));
    fillRect(p.dieButtonSheet, 0, 0, 94, 88, rgb(1, 100, 1));
    // The two halves of the button sheet differ, so the frame shows which half is drawn.
    fillRect(p.dieButtonSheet, 94, 0, 94, 88, rgb(100, 1, 1));
    drawBoardFrame(s);
    // With no dice, the pip area and the strip below the board show only the board.
    EXPECT_TRUE(rectIs(p.screen, 620, 340, 100, 100, rgb(10, 10, 10)));
    EXPECT_TRUE(rectIs(p.screen, 0, 500, 800, 77, rgb(10, 10, 10)));
    EXPECT_TRUE(rectIs(p.screen, 635, 198, 94, 88, rgb(1, 100, 1)));

    // One roll brings in the pips, the landed die at x 590 and the other half of the button sheet.
    s.game.dice = {2};
    drawBoardFrame(s);
    EXPECT_TRUE(rectIs(p.screen, 620, 340, 100, 100, rgb(200, 0, 0)));
    EXPECT_TRUE(rectIs(p.screen, 590, 500, 75, 77, rgb(0, 200, 0)));
    EXPECT_TRUE(rectIs(p.screen, 635, 198, 94, 88, rgb(100, 1, 1)));
}

TEST_F(Loop, TheWinnersNameIsCentredGlyphByGlyph)
{
    GameState& s = game.state;
    Pictures& p = s.pictures;
    SDL_FillRect(p.winnerImage, nullptr, rgb(50, 50, 50));
    for (int column = 0; column < 128; ++column)
        fillRect(p.player2Sheet, column * 30, 0, 30, 30, rgb(Uint8(column), 0, 200));
    const struct { std::string name; std::vector<int32_t> letters; std::vector<int> xs; } cases[] = {
        {"Bert", {1, 4, 17, 19, 0}, {340, 370, 400, 430}},
        {"Berta", {1, 4, 17, 19, 0, 0}, {340, 370, 400, 430, 460}},
        {"B", {1, 0}, {400}},
        {"", {0}, {}},
        // The longest name the plate holds at full size.
        {"Annemarie Kurz", {0, 13, 13, 4, 12, 0, 17, 8, 4, 32, 10, 20, 17, 25, 0},
         {190, 220, 250, 280, 310, 340, 370, 400, 430, 460, 490, 520, 550, 580}},
    };
    // Player 2 has won, so name2 is drawn.
    s.game.dice = diceWonBy(s.board, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.game.name2 = c.name;
        s.letters2 = c.letters;
        SDL_FillRect(p.screen, nullptr, 0);
        drawWinnerOverlay(s);
        int drawn = 0;
        // A name of n letters starts at 400 - 30 * (n / 2), with whole division: 4 and 5 letters
        // both start at 340, 1 letter at 400, 14 at 190. Sampling every 30 pixels counts the
        // glyphs.
        for (int x = 150; x < 649; x += 30)
            drawn += pixelAt(p.screen, x, 310) != rgb(50, 50, 50);
        EXPECT_EQ(drawn, int(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_TRUE(rectIs(p.screen, c.xs[i], 300, 30, 30, rgb(Uint8(c.letters[i]), 0, 200)));
    }
    // Without dice nobody has won, so the overlay leaves the black screen untouched.
    s.game.dice.clear();
    SDL_FillRect(p.screen, nullptr, 0);
    drawWinnerOverlay(s);
    EXPECT_TRUE(rectIs(p.screen, 150, 105, 499, 389, 0));
}

// Each player's win shows that player's name in that player's own glyphs, and nothing of the
// other's: every glyph of the two sheets has a colour of its own.
TEST_F(Loop, EachWinnersNameComesFromThatPlayersSheet)
{
    GameState& s = game.state;
    Pictures& p = s.pictures;
    const Uint32 winnerPicture = rgb(50, 50, 50);
    SDL_FillRect(p.winnerImage, nullptr, winnerPicture);
    // Every column of either sheet gets a colour distinct from all others, so any mix-up between
    // the sheets shows.
    auto glyph = [](int player, int column) {
        return player == 1 ? rgb(Uint8(column), 200, 0) : rgb(Uint8(column), 0, 200);
    };
    for (int column = 0; column < 128; ++column) {
        fillRect(p.player1Sheet, column * 30, 0, 30, 30, glyph(1, column));
        fillRect(p.player2Sheet, column * 30, 0, 30, 30, glyph(2, column));
    }
    // Ab is columns 0 1 and Cd is 2 3, so first is the column of the winner's first letter.
    givePlayers(s, {"Ab", "Cd", {0, 1, 0}, {2, 3, 0}});
    for (int winner : {1, 2}) {
        SCOPED_TRACE("player " + std::to_string(winner) + " wins");
        s.game.dice = diceWonBy(s.board, winner);
        SDL_FillRect(p.screen, nullptr, 0);
        drawWinnerOverlay(s);
        const int first = winner == 1 ? 0 : 2;
        // Two letters start at 400 - 30 * 1 = 370.
        EXPECT_TRUE(rectIs(p.screen, 370, 300, 30, 30, glyph(winner, first)));
        EXPECT_TRUE(rectIs(p.screen, 400, 300, 30, 30, glyph(winner, first + 1)));
        // Around the name only the winner picture shows.
        EXPECT_TRUE(rectIs(p.screen, 150, 300, 220, 30, winnerPicture));
        EXPECT_TRUE(rectIs(p.screen, 430, 300, 219, 30, winnerPicture));
        EXPECT_TRUE(rectIs(p.screen, 150, 105, 499, 195, winnerPicture));
        EXPECT_TRUE(rectIs(p.screen, 150, 330, 499, 164, winnerPicture));
    }
}

TEST_F(Loop, ALetterWithoutAGlyphShowsTheQuestionMarkInTheWinnersName)
{
    GameState& s = game.state;
    Pictures& p = s.pictures;
    for (int column = 0; column < 128; ++column)
        fillRect(p.player1Sheet, column * 30, 0, 30, 30, rgb(Uint8(column), 100, 0));
    s.game.name1 = "Strau\xdf";
    // The last byte is outside ASCII, and the overlay shows '?' in its place.
    s.letters1 = nameLetters(s.game.name1);
    s.game.dice = diceWonBy(s.board, 1);
    drawWinnerOverlay(s);
    // Each letter shows as its distance from A or a, so S is 18 and t is 19.
    const int shown[] = {'S' - 'A', 't' - 'a', 'r' - 'a', 'a' - 'a', 'u' - 'a', '?'};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(rectIs(p.screen, 310 + 30 * i, 300, 30, 30, rgb(Uint8(shown[i]), 100, 0))) << i;
}

// However long, a name stays on the plate of the winner picture, every letter showing in
// order; what lies outside the plate is the winner picture's alone.
TEST_F(Loop, ALongWinnersNameStaysWholeOnThePlate)
{
    GameState& s = game.state;
    Pictures& p = s.pictures;
    const Uint32 picture = rgb(50, 50, 50);
    SDL_FillRect(p.winnerImage, nullptr, picture);
    for (int column = 0; column < 128; ++column)
        fillRect(p.player1Sheet, column * 30, 0, 30, 30, rgb(Uint8(column), 0, 200));
    // alone holds the winner picture with no name drawn on it. It is the reference for every pixel
    // off the plate.
    SDL_Surface* alone = newSurface(800, 600);
    drawWinner(alone, p.winnerImage);
    s.game.dice = diceWonBy(s.board, 1);
    const Area plate = kNamePlate;
    for (std::string name : {"Annemarie Bauers", "Maximilian Schmidt", "Maximilian Schmidt-Strauss",
                             "Maximiliane Charlotte Friederike Schwarzenberg"}) {
        SCOPED_TRACE(name);
        s.game.name1 = name;
        s.letters1 = nameLetters(name);
        SDL_FillRect(p.screen, nullptr, 0);
        drawWinnerOverlay(s);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                bool onPlate = x >= plate.x && x < plate.x + plate.width && y >= plate.y &&
                               y < plate.y + plate.height;
                if (!onPlate) {
                    // ASSERT stops at the first differing pixel, instead of reporting thousands.
                    ASSERT_EQ(pixelAt(p.screen, x, y), pixelAt(alone, x, y)) << x << "," << y;
                }
            }
        // Across the middle of the chips, the colours met are the letters' glyphs in order.
        std::vector<Uint32> want, seen;
        // Neighbouring equal letters merge into one colour, since a scan across the row cannot
        // tell two such glyphs apart, as with the nn in Annemarie.
        for (int32_t letter : s.letters1)
            if (want.empty() || want.back() != rgb(Uint8(letter), 0, 200))
                want.push_back(rgb(Uint8(letter), 0, 200));
        want.pop_back();  // the final 0
        for (int x = plate.x; x < plate.x + plate.width; ++x) {
            // Glyphs are found by colour changes along row 314, so the check does not depend on
            // glyph width or position.
            Uint32 colour = pixelAt(p.screen, x, 314);
            if (colour != picture && (seen.empty() || seen.back() != colour))
                seen.push_back(colour);
        }
        EXPECT_EQ(seen, want);
    }
    SDL_FreeSurface(alone);
}

} // namespace
