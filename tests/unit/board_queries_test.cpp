// Click tests probed just inside and just outside each edge, and the field tests.
#include "board.h"
#include "board_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(IsOnDieButton, CountsNeitherTheLeftColumnNorTheTopRow)
{
    const struct { int x, y; bool hit; } cases[] = {
        {635, 240, false}, {636, 240, true}, {728, 285, true}, {729, 240, false},
        {700, 198, false}, {700, 199, true}, {700, 286, false}, {0, 0, false},
    };
    for (auto c : cases)
        EXPECT_EQ(isOnDieButton(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(EndMenuChoice, FindsBothButtonsAndNothingBetween)
{
    const struct { int x, y, choice; } cases[] = {
        {291, 432, 1}, {387, 486, 1}, {290, 450, 0}, {388, 450, 0},
        {415, 450, 2}, {512, 486, 2}, {414, 450, 0}, {513, 450, 0},
        {350, 431, 0}, {350, 487, 0}, {400, 450, 0}, {460, 431, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(endMenuChoice(c.x, c.y), c.choice) << c.x << "," << c.y;
}

// Each edge of both buttons, at both its ends and its middle: the last pixel inside counts,
// the first outside does not. The bounds are where gfx/gewinner.bmp draws the buttons (the
// art test holds the picture to them), written out rather than read from the layout, so that a
// wrong rectangle there is caught too.
TEST(EndMenuChoice, EveryEdgeOfBothButtonsIsExact)
{
    const struct { int left, top, right, bottom, choice; } buttons[] = {
        {291, 432, 387, 486, kEndMenuNewGame},  // "Neues Spiel", inclusive bounds of a hit
        {415, 432, 512, 486, kEndMenuQuit},     // "Beenden"
    };
    for (auto b : buttons) {
        const int middleX = (b.left + b.right) / 2, middleY = (b.top + b.bottom) / 2;
        for (int x : {b.left, middleX, b.right}) {
            SCOPED_TRACE("x " + std::to_string(x));
            EXPECT_EQ(endMenuChoice(x, b.top), b.choice);
            EXPECT_EQ(endMenuChoice(x, b.top - 1), kEndMenuNone);
            EXPECT_EQ(endMenuChoice(x, b.bottom), b.choice);
            EXPECT_EQ(endMenuChoice(x, b.bottom + 1), kEndMenuNone);
        }
        for (int y : {b.top, middleY, b.bottom}) {
            SCOPED_TRACE("y " + std::to_string(y));
            EXPECT_EQ(endMenuChoice(b.left, y), b.choice);
            EXPECT_EQ(endMenuChoice(b.left - 1, y), kEndMenuNone);
            EXPECT_EQ(endMenuChoice(b.right, y), b.choice);
            EXPECT_EQ(endMenuChoice(b.right + 1, y), kEndMenuNone);
        }
    }
}

TEST(FieldTests, CompareOnlyTheFirstThreeRedAndTwoBlueFields)
{
    std::vector<int32_t> xs{10, 30, 50, 70}, ys{20, 40, 60, 80};
    const Board board = boardFromLists({}, {}, xs, ys, xs, ys);
    EXPECT_TRUE(isRedField(board, {50, 60}));
    EXPECT_FALSE(isRedField(board, {70, 80}));
    EXPECT_FALSE(isRedField(board, {10, 40}));
    EXPECT_TRUE(isBlueField(board, {30, 40}));
    EXPECT_FALSE(isBlueField(board, {50, 60}));
}

TEST(FieldTests, ShortListsHaveFewerFieldsToMatch)
{
    EXPECT_FALSE(isRedField(Board(), {0, 0}));
    EXPECT_TRUE(isRedField(boardFromLists({}, {}, {1}, {2}, {}, {}), {1, 2}));
    // no y for the second field
    EXPECT_FALSE(isRedField(boardFromLists({}, {}, {1, 3}, {2}, {}, {}), {3, 4}));
    EXPECT_FALSE(isBlueField(Board(), {0, 0}));
}

TEST(PieceGlyphColumn, FallsBackToTheQuestionMarkWhereTheSheetHasNoColumn)
{
    const struct { int letter, columns, glyph; } cases[] = {
        {0, 128, 0}, {28, 128, 28}, {127, 128, 127}, {-33, 128, '?'}, {128, 128, '?'},
        {40, 31, 0}, {-1, 31, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(pieceGlyphColumn(c.letter, c.columns), c.glyph) << c.letter;
}
