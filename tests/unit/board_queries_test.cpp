// Click tests probed just inside and just outside each edge, and the field tests.
#include "board_queries.h"

#include <gtest/gtest.h>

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

TEST(FieldTests, CompareOnlyTheFirstThreeRedAndTwoBlueFields)
{
    std::vector<int32_t> xs{10, 30, 50, 70}, ys{20, 40, 60, 80};
    EXPECT_TRUE(isOnRedField(50, 60, xs, ys));
    EXPECT_FALSE(isOnRedField(70, 80, xs, ys));
    EXPECT_FALSE(isOnRedField(10, 40, xs, ys));
    EXPECT_TRUE(isOnBlueField(30, 40, xs, ys));
    EXPECT_FALSE(isOnBlueField(50, 60, xs, ys));
    EXPECT_EQ(xs, (std::vector<int32_t>{10, 30, 50, 70}));
}

TEST(FieldTests, ShortListsHaveFewerFieldsToMatch)
{
    EXPECT_FALSE(isOnRedField(0, 0, {}, {}));
    EXPECT_TRUE(isOnRedField(1, 2, {1}, {2}));
    EXPECT_FALSE(isOnRedField(3, 4, {1, 3}, {2}));  // no y for the second field
    EXPECT_FALSE(isOnBlueField(0, 0, {}, {}));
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
