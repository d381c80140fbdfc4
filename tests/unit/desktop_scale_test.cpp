// The desktop's scale from GDK_SCALE and Xft.dpi, and the whole factor of the game's window.
#include "desktop_scale.h"

#include <gtest/gtest.h>

TEST(DesktopScale, FollowsGdkScaleThenXftDpi)
{
    struct Case { const char* gdkScale; const char* resources; double scale; };
    const Case cases[] = {
        {nullptr, nullptr, 1.0},
        {nullptr, "", 1.0},
        {nullptr, "Xft.dpi:\t192\n", 2.0},
        {nullptr, "Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
        {nullptr, "Xft.dpi:\t192", 2.0},            // last line without a line end
        {nullptr, "Xft.dpi:\t72\n", 1.0},           // below 96 dpi never shrinks
        {nullptr, "Xft.dpi:\tlarge\n", 1.0},
        {nullptr, "Xft.dpi:\t100000\n", 1.0},
        {nullptr, "MyXft.dpi:\t192\n", 1.0},
        {"2", "Xft.dpi:\t96\n", 2.0},               // GDK_SCALE wins
        {"1", "Xft.dpi:\t192\n", 1.0},
        {"", "Xft.dpi:\t192\n", 2.0},
        {"1.5", "Xft.dpi:\t192\n", 2.0},            // GTK takes whole factors only
        {"0", nullptr, 1.0},
        {"two", nullptr, 1.0},
        {"2x", "Xft.dpi:\t96\n", 1.0},            // a number with more after it is none
        {"-3", nullptr, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(desktopScale(c.gdkScale, c.resources), c.scale)
            << (c.gdkScale ? c.gdkScale : "(unset)") << " / " << (c.resources ? c.resources : "(none)");
}

TEST(DesktopScale, WholeFactorFitsTheScreen)
{
    struct Case { double scale; int screenWidth, screenHeight; int factor; };
    const Case cases[] = {
        {1.0, 3840, 2160, 1}, {1.5, 3840, 2160, 1}, {2.0, 3840, 2160, 2}, {2.99, 3840, 2160, 2},
        {3.0, 3840, 2160, 3}, {4.0, 3840, 2160, 3}, // 3200 x 2400 would not fit 2160 lines
        {2.0, 1600, 1200, 2}, {2.0, 1599, 1200, 1}, {2.0, 0, 0, 2}, {0.5, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeScale(c.scale, 800, 600, c.screenWidth, c.screenHeight), c.factor)
            << c.scale << " on " << c.screenWidth << "x" << c.screenHeight;
}

// The launcher's dialog, 375 x 211.25 pixels at 96 dpi, grows as far as the screen has room.
TEST(DesktopScale, FittedScaleKeepsTheWindowOnTheScreen)
{
    struct Case { double scale; int screenWidth, screenHeight; double fitted; };
    const Case cases[] = {
        {2.0, 640, 480, 640 / 375.0}, {8.0, 1280, 1024, 1280 / 375.0}, {8.0, 1024, 300, 300 / 211.25},
        {1.5, 1920, 1080, 1.5}, {2.0, 0, 0, 2.0}, {2.0, 320, 200, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fittedScale(c.scale, 375, 211.25, c.screenWidth, c.screenHeight), c.fitted)
            << c.scale << " on " << c.screenWidth << "x" << c.screenHeight;
}
