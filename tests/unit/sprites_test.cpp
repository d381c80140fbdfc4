// The drawing operations: which sheet cell lands where, clipping, the colour key, and the
// loaders' failures.
#include "picture_loading.h"
#include "shrunk_glyphs.h"
#include "sprites.h"
#include "sdl_fixture.h"

#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Cell (column, row) of a grid sheet gets a colour of its own.
Uint32 cellColour(int column, int row) { return rgb(Uint8(10 + column * 3), Uint8(20 + row * 40), 99); }

// Cell (c, r) of a grid with cellW x cellH cells is filled with cellColour(c, r). For example,
// cell (2, 1) of 100 x 100 cells covers x 200..299 and y 100..199 and is rgb(16, 60, 99).
SDL_Surface* gridSheet(int cellW, int cellH, int columns, int rows)
{
    SDL_Surface* s = newSurface(cellW * columns, cellH * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            fillRect(s, c * cellW, r * cellH, cellW, cellH, cellColour(c, r));
    return s;
}

// Each test gets a fresh 800 x 600 target, filled blank and freed in TearDown.
class Drawing : public testing::Test {
protected:
    void SetUp() override { SDL_FillRect(target, nullptr, blank); }
    void TearDown() override { SDL_FreeSurface(target); }

    // Exactly the rectangle has the colour and the pixels around it are untouched.
    void expectDrawnAt(int x, int y, int w, int h, Uint32 colour)
    {
        // Besides the rectangle, one pixel beside each side is checked: left and above the
        // top-left corner, right and below the bottom-right corner. A side at the window's edge is
        // skipped.
        EXPECT_TRUE(rectIs(target, x, y, w, h, colour)) << x << "," << y;
        if (x > 0) { EXPECT_EQ(pixelAt(target, x - 1, y), blank); }
        if (y > 0) { EXPECT_EQ(pixelAt(target, x, y - 1), blank); }
        if (x + w < 800) { EXPECT_EQ(pixelAt(target, x + w, y + h - 1), blank); }
        if (y + h < 600) { EXPECT_EQ(pixelAt(target, x + w - 1, y + h), blank); }
    }
    void expectNothingDrawn() { EXPECT_TRUE(rectIs(target, 0, 0, 800, 600, blank)); }

    SDL_Surface* target = newSurface(800, 600);
    // No sheet uses blue 3, so blank tells untouched pixels from drawn ones.
    Uint32 blank = rgb(1, 2, 3);
};

// The expected cells show the rules. Pips take column face − 1 and row player − 1. The button
// takes column player − 1. A rolling die sits at x = step × 10 (step 59 at 590) in row 0 for
// player 1 and row 1 for player 2. A landed die uses row 2 for player 1 and row 3 for player 2.
// Pieces at (100, 200) land at (115, 240) for player 1 and (155, 240) for player 2.
TEST_F(Drawing, EachOperationTakesItsCellAndPlace)
{
    SDL_Surface* pips = gridSheet(100, 100, 6, 2);
    SDL_Surface* button = gridSheet(94, 88, 2, 1);
    SDL_Surface* dice = gridSheet(75, 77, 20, 4);
    SDL_Surface* banners = gridSheet(271, 192, 3, 1);
    SDL_Surface* glyphs1 = gridSheet(30, 30, 40, 1);
    SDL_Surface* glyphs2 = gridSheet(30, 30, 40, 1);
    // glyphs2 is painted solid red, so a draw from it can be told apart from glyphs1's cell
    // colours.
    fillRect(glyphs2, 0, 0, 40 * 30, 30, rgb(200, 0, 0));
    const struct {
        const char* what;
        std::function<void()> draw;
        int x, y, w, h;
        Uint32 colour;
    } cases[] = {
        {"pips face 3 player 2", [&] { drawDiePips(target, pips, 3, 2); }, 620, 340, 100, 100, cellColour(2, 1)},
        {"pips face 6 player 1", [&] { drawDiePips(target, pips, 6, 1); }, 620, 340, 100, 100, cellColour(5, 0)},
        {"button player 2", [&] { drawDieButton(target, button, 2); }, 635, 198, 94, 88, cellColour(1, 0)},
        {"rolling p2 step 0", [&] { drawDieRolling(target, dice, 0, 500, 0, 2); }, 0, 500, 75, 77, cellColour(0, 1)},
        {"rolling p2 step 59", [&] { drawDieRolling(target, dice, 59, 500, 19, 2); }, 590, 500, 75, 77, cellColour(19, 1)},
        {"rolling p1", [&] { drawDieRolling(target, dice, 3, 500, 7, 1); }, 30, 500, 75, 77, cellColour(7, 0)},
        {"landed p1 face 1", [&] { drawDieLanded(target, dice, 59, 500, 0, 1); }, 590, 500, 75, 77, cellColour(0, 2)},
        {"landed p2 face 6", [&] { drawDieLanded(target, dice, 59, 500, 5, 2); }, 590, 500, 75, 77, cellColour(5, 3)},
        {"banner column 2", [&] { drawFieldBanner(target, banners, 2); }, 264, 204, 271, 192, cellColour(2, 0)},
        {"piece 1", [&] { drawPlayer1Piece(target, glyphs1, 100, 200, 4, 0); }, 115, 240, 30, 30, cellColour(4, 0)},
        {"piece 2", [&] { drawPlayer2Piece(target, glyphs1, 100, 200, 5, 0); }, 155, 240, 30, 30, cellColour(5, 0)},
        {"sheet cell of player 1", [&] { drawSheetCell(target, glyphs1, glyphs2, 1, 340, 300, 9); }, 340, 300, 30, 30, cellColour(9, 0)},
        {"sheet cell of player 2", [&] { drawSheetCell(target, glyphs1, glyphs2, 2, 400, 300, 9); }, 400, 300, 30, 30, rgb(200, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Blanked again for each case, so one draw cannot leak into the next case's check.
        SDL_FillRect(target, nullptr, blank);
        c.draw();
        expectDrawnAt(c.x, c.y, c.w, c.h, c.colour);
    }
    for (SDL_Surface* s : {pips, button, dice, banners, glyphs1, glyphs2})
        SDL_FreeSurface(s);
}

// Covers face 0 before any roll, a landed face of −1, a die parked at x 1000 off the window, glyph
// 40 on a 40-cell sheet, negative glyphs, player 3, and coordinates past 16 bits. For "x past 16
// bits", player 1's +15 offset gives 65636, whose low 16 bits are 100, inside the window. For
// "source past 16 bits", cell 2185 × 30 = 65550, whose low 16 bits are 14.
TEST_F(Drawing, CellsOutsideTheSheetOrTheWindowDrawNothing)
{
    SDL_Surface* pips = gridSheet(100, 100, 6, 2);
    SDL_Surface* dice = gridSheet(75, 77, 20, 4);
    SDL_Surface* glyphs = gridSheet(30, 30, 40, 1);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no roll yet", [&] { drawDiePips(target, pips, 0, 1); }},
        {"landed face -1", [&] { drawDieLanded(target, dice, 59, 500, -1, 1); }},
        {"parked die", [&] { drawDieLanded(target, dice, 1000, 500, 3, 1); }},
        {"glyph past the sheet", [&] { drawPlayer1Piece(target, glyphs, 100, 200, 40, 0); }},
        {"negative glyph", [&] { drawPlayer1Piece(target, glyphs, 100, 200, -1, 0); }},
        {"very negative glyph", [&] { drawPlayer2Piece(target, glyphs, 100, 200, -33, 0); }},
        {"player 3", [&] { drawSheetCell(target, glyphs, glyphs, 3, 100, 100, 1); }},
        // Values that do not fit the 16-bit rectangle must not wrap around into the window.
        {"x past 16 bits", [&] { drawPlayer1Piece(target, glyphs, 65536 + 100 - 15, 200, 1, 0); }},
        {"source past 16 bits", [&] { drawSheetCell(target, glyphs, glyphs, 1, 10, 10, 2185); }},
        {"y past 16 bits", [&] { drawDieRolling(target, dice, 1, 65536 + 500, 0, 1); }},
    };
    // Each case must leave the whole window blank.
    for (const auto& [what, draw] : cases) {
        SCOPED_TRACE(what);
        SDL_FillRect(target, nullptr, blank);
        draw();
        expectNothingDrawn();
    }
    for (SDL_Surface* s : {pips, dice, glyphs})
        SDL_FreeSurface(s);
}

// The sheet is 45 wide, so glyph 1 (x 30..59) has only 15 columns, and just those are drawn at
// 115.
TEST_F(Drawing, ACellCutByTheSheetEdgeDrawsThePartInside)
{
    SDL_Surface* glyphs = newSurface(45, 30);
    SDL_FillRect(glyphs, nullptr, rgb(50, 60, 70));
    drawPlayer1Piece(target, glyphs, 100, 200, 1, 0);
    expectDrawnAt(115, 240, 15, 30, rgb(50, 60, 70));
    SDL_FreeSurface(glyphs);
}

TEST_F(Drawing, TheKeyColourIsTransparentOnSheetsOnly)
{
    Uint32 key = rgb(0, 0, 50);
    SDL_Surface* glyphs = newSurface(60, 30);
    SDL_FillRect(glyphs, nullptr, key);
    fillRect(glyphs, 10, 10, 5, 5, rgb(0, 200, 0));
    SDL_SetColorKey(glyphs, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    // Glyph 0 drawn at (0, 0) lands at (15, 40). So key pixel (0, 0) should leave (15, 40) blank,
    // and the green square at (10, 10) shows at (25, 50).
    drawPlayer1Piece(target, glyphs, 0, 0, 0, 0);
    EXPECT_EQ(pixelAt(target, 15, 40), blank);
    EXPECT_EQ(pixelAt(target, 25, 50), rgb(0, 200, 0));

    SDL_Surface* board = newSurface(800, 600);
    SDL_FillRect(board, nullptr, key);
    // The board surface has no colour key, so drawSurface copies even key-coloured pixels.
    drawSurface(target, board);
    EXPECT_TRUE(rectIs(target, 0, 0, 800, 600, key));
    SDL_FreeSurface(glyphs);
    SDL_FreeSurface(board);
}

// Covers a larger picture, a smaller one and a 24-bit one. Each 50 x 50 block takes its colour
// from its corner. For example, target pixel (75, 125) is in block (50, 100), so it expects
// rgb(12, 25, 7).
TEST_F(Drawing, ThePictureIsCopiedFromTheTopLeftAndClippedToTheTarget)
{
    const struct { int w, h; int bpp; } pictures[] = {
        {900, 700, 32}, {400, 300, 32}, {800, 600, 24},
    };
    for (auto size : pictures) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + "x" + std::to_string(size.bpp));
        SDL_Surface* picture = size.bpp == 32 ? newSurface(size.w, size.h)
                               : SDL_CreateRGBSurface(SDL_SWSURFACE, size.w, size.h, 24,
                                                      0xFF0000, 0xFF00, 0xFF, 0);
        for (int y = 0; y < size.h; y += 50)
            for (int x = 0; x < size.w; x += 50)
                fillRect(picture, x, y, 50, 50, SDL_MapRGB(picture->format, Uint8(x / 4), Uint8(y / 4), 7));
        SDL_FillRect(target, nullptr, blank);
        drawSurface(target, picture);
        for (int y = 0; y < 600; y += 25)
            for (int x = 0; x < 800; x += 25) {
                // Where the picture does not reach, the blank stays.
                bool inside = x < size.w && y < size.h;
                ASSERT_EQ(pixelAt(target, x, y), inside ? rgb(Uint8(x / 50 * 50 / 4), Uint8(y / 50 * 50 / 4), 7) : blank)
                    << x << "," << y;
            }
        SDL_FreeSurface(picture);
    }
}

TEST_F(Drawing, TheWinnerPictureIsCutTo499By389)
{
    SDL_Surface* winner = newSurface(520, 400);
    SDL_FillRect(winner, nullptr, rgb(9, 9, 9));
    // The picture is 520 x 400, but expectDrawnAt checks that the pixels just right of and below
    // the 499 x 389 area stay blank.
    drawWinner(target, winner);
    expectDrawnAt(150, 105, 499, 389, rgb(9, 9, 9));
    SDL_FreeSurface(winner);
}

// A shrunk chip keeps its transparent outline: a pixel is the colour where at least half of
// what it covers is opaque. A cell with a 5-pixel key border round a 20 x 20 colour, halved,
// shows the colour on 11 x 11 pixels but their corners, which cover a quarter of it.
TEST_F(Drawing, AShrunkGlyphKeepsItsColourAndItsTransparentOutline)
{
    const Uint32 key = rgb(0, 0, 50);
    SDL_Surface* glyphs = gridSheet(30, 30, 4, 1);
    for (int c = 0; c < 4; ++c) {
        fillRect(glyphs, c * 30, 0, 30, 30, key);
        fillRect(glyphs, c * 30 + 5, 5, 20, 20, cellColour(c, 0));
    }
    SDL_SetColorKey(glyphs, SDL_SRCCOLORKEY | SDL_RLEACCEL, key);
    // Shrinks each 30-pixel cell to 15, so four cells give a sheet 60 wide.
    SDL_Surface* shrunk = shrinkGlyphs(glyphs, 15, key);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk->w, 60);
    drawShrunkGlyph(target, shrunk, 15, 100, 100, 2);
    const Uint32 colour = cellColour(2, 0);
    EXPECT_TRUE(rectIs(target, 103, 102, 9, 11, colour));
    EXPECT_TRUE(rectIs(target, 102, 103, 11, 9, colour));
    for (auto [x, y] : {std::pair{102, 102}, {112, 102}, {102, 112}, {112, 112}})
        EXPECT_EQ(pixelAt(target, x, y), blank) << x << "," << y;
    EXPECT_TRUE(rectIs(target, 100, 100, 15, 2, blank));
    EXPECT_TRUE(rectIs(target, 100, 113, 15, 2, blank));
    EXPECT_TRUE(rectIs(target, 100, 100, 2, 15, blank));
    EXPECT_TRUE(rectIs(target, 113, 100, 2, 15, blank));
    // Asking for the sheet's own cell size of 30 gives no surface.
    EXPECT_EQ(shrinkGlyphs(glyphs, 30, key), nullptr);
    SDL_FreeSurface(shrunk);
    SDL_FreeSurface(glyphs);
}

// Each loader test runs in its own scratch folder, so gfx/ and data/log.txt are relative paths.
class Loaders : public testing::Test {
protected:
    ScratchGameFolder folder;
};

TEST_F(Loaders, LoadABitmapInTheScreensFormat)
{
    SDL_Surface* picture = newSurface(4, 3);
    SDL_FillRect(picture, nullptr, rgb(0, 0, 50));
    ASSERT_EQ(SDL_SaveBMP(picture, "gfx/sheet.bmp"), 0);
    SDL_FreeSurface(picture);
    SDL_Surface* loaded = loadBitmap("gfx/sheet.bmp");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 4);
    EXPECT_EQ(loaded->format->BitsPerPixel, SDL_GetVideoSurface()->format->BitsPerPixel);
    EXPECT_EQ(pixelAt(loaded, 3, 2), rgb(0, 0, 50));
    SDL_FreeSurface(loaded);
    // A successful load leaves the log empty.
    EXPECT_EQ(folder.read("data/log.txt"), "");
}

// The loaders widen 24-bit pictures themselves; the pixels must be SDL's own conversion's.
TEST_F(Loaders, ConvertExactlyAsSDLDoes)
{
    // 7 x 5 pixels: rows of a 24-bit picture are padded, so row starts are tested too.
    const int width = 7, height = 5;
    // A binary PPM header for 7 x 5 with maximum 255, then width × height × 3 = 105 bytes from a
    // fixed formula.
    std::string ppm = "P6\n7 5\n255\n";
    for (int i = 0; i < width * height * 3; ++i)
        ppm += char((i * 97 + 13) % 256);
    folder.write("gfx/colours.ppm", ppm);
    SDL_Surface* fromPpm = IMG_Load("gfx/colours.ppm");
    ASSERT_NE(fromPpm, nullptr);
    // The same pixels are saved as a bitmap, so both loaders read identical colours.
    ASSERT_EQ(SDL_SaveBMP(fromPpm, "gfx/colours.bmp"), 0);
    SDL_Surface* screen = SDL_GetVideoSurface();
    const struct {
        const char* path;
        SDL_Surface* (*load)(const char*);
        SDL_Surface* sdlsOwn;
    } cases[] = {
        // SDL_image gives red, green, blue in that byte order, SDL's bitmap reader the reverse.
        {"gfx/colours.ppm", loadImage, SDL_ConvertSurface(fromPpm, screen->format, screen->flags)},
        {"gfx/colours.bmp", loadBitmap, nullptr},
    };
    SDL_Surface* fromBmp = SDL_LoadBMP("gfx/colours.bmp");
    ASSERT_NE(fromBmp, nullptr);
    // Checks that the two readers' byte orders really differ, so both widening paths are
    // exercised.
    EXPECT_NE(fromBmp->format->Rmask, fromPpm->format->Rmask);
    SDL_Surface* bmpBySDL = SDL_ConvertSurface(fromBmp, screen->format, screen->flags);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The PPM is compared with SDL's conversion of the SDL_image surface, and the bitmap with
        // SDL's conversion of SDL_LoadBMP's surface.
        SDL_Surface* expected = c.sdlsOwn ? c.sdlsOwn : bmpBySDL;
        SDL_Surface* loaded = c.load(c.path);
        // This holds only with a 32-bit screen.
        ASSERT_EQ(loaded->format->BitsPerPixel, 32);
        ASSERT_EQ(loaded->w, width);
        ASSERT_EQ(loaded->h, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixelAt(loaded, x, y), pixelAt(expected, x, y)) << x << "," << y;
        SDL_FreeSurface(loaded);
    }
    // cases[0].sdlsOwn was made in the table and is freed here with the rest.
    for (SDL_Surface* s : {fromPpm, fromBmp, cases[0].sdlsOwn, bmpBySDL})
        SDL_FreeSurface(s);
}

TEST_F(Loaders, AMissingOrBrokenPictureEndsTheProgramWithItsLines)
{
    // The earlier line checks that each failure appends its line rather than overwriting the log.
    folder.write("data/log.txt", "earlier\n");
    folder.write("gfx/map.JPG", "this is no JPEG");
    folder.write("gfx/short.bmp", "BM\x10\x00");
    // Each load runs in a child process that must exit with 1 and write exactly the one matching
    // line to stderr. The log lines survive in the file after the children end.
    EXPECT_EXIT(loadBitmap("gfx/wuerfel.bmp"), testing::ExitedWithCode(1),
                "^gfx/wuerfel.bmp konnte nicht geladen werden: .+\n$");
    EXPECT_EXIT(loadImage("gfx/map.JPG"), testing::ExitedWithCode(1),
                "^gfx/map.JPG konnte nicht geladen werden: .+\n$");
    EXPECT_EXIT(loadBitmap("gfx/short.bmp"), testing::ExitedWithCode(1),
                "^gfx/short.bmp konnte nicht geladen werden: .+\n$");
    EXPECT_EQ(folder.read("data/log.txt"),
              "earlier\n"
              "Datei gfx/wuerfel.bmp konnte nicht geladen werden\n"
              "Datei gfx/map.JPG konnte nicht geladen werden\n"
              "Datei gfx/short.bmp konnte nicht geladen werden\n");
}

TEST_F(Loaders, WithoutADataFolderTheLogLineIsLostButTheExitStays)
{
    // With data/ gone, the loader still exits with 1, and the check below shows it does not make
    // the folder again.
    std::system("rm -rf data");
    EXPECT_EXIT(loadBitmap("gfx/none.bmp"), testing::ExitedWithCode(1), "konnte nicht geladen werden");
    EXPECT_FALSE(folder.exists("data"));
}

} // namespace
