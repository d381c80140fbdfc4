// The layer's own readers: the UTF-8 <-> Windows-1252 table and the BMP and ICO decoders,
// on the launcher's real pictures and on broken files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_decode.h"
#include "resource.h"
#include "resources.h"
#include "win1252.h"

namespace {

using winlayer::utf8ToWin1252;
using winlayer::win1252ToUtf8;

TEST(Win1252, ConvertsFromUtf8)
{
    struct Case {
        const char* utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"Anna", "Anna"},
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xC4\xD6\xDC\xE4\xF6\xFC\xDF"},
        {"\xE2\x82\xAC \xE2\x80\x9E\xE2\x80\x9C \xC5\x93 \xC5\xB8", "\x80 \x84\x93 \x9C \x9F"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
        {"\xE6\x97\xA5", "?"},            // not in the code page
        {"\xF0\x9F\x8E\xB2!", "?!"},      // outside the basic plane
        {"a\xFF" "b", "a?b"},             // a byte that never starts UTF-8
        {"a\xC3", "a?"},                  // cut short
        {"\xC0\xAF", "??"},               // overlong
        {"\xED\xA0\x80", "???"},          // a surrogate
        {"eins\r\nzwei\nd\rrei", "einszweidrei"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWin1252(c.utf8), c.bytes) << c.utf8;
}

TEST(Win1252, EveryByteButTheLineEndsSurvivesTheRoundTrip)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        const std::string expected = byte == '\r' || byte == '\n' ? "" : one;
        EXPECT_EQ(utf8ToWin1252(win1252ToUtf8(one)), expected) << byte;
    }
    EXPECT_EQ(win1252ToUtf8("\x80\xFC"), "\xE2\x82\xAC\xC3\xBC");
}

std::vector<std::uint8_t> resourceBytes(const winlayer::FileResource* file)
{
    return std::vector<std::uint8_t>(file->bytes, file->bytes + file->size);
}

TEST(ImageDecode, ReadsTheLaunchersPictures)
{
    winlayer::Pixmap background;
    std::string error;
    const auto bmp = resourceBytes(winlayer::findBitmap(IDB_BACKGROUND));
    ASSERT_TRUE(winlayer::decodeBmp(bmp.data(), bmp.size(), background, error)) << error;
    EXPECT_EQ(background.width, 250);
    EXPECT_EQ(background.height, 142);
    EXPECT_EQ(background.rgba.size(), std::size_t(250 * 142 * 4));

    std::vector<winlayer::Pixmap> icons;
    const auto ico = resourceBytes(winlayer::findIcon(IDI_LAUNCHER));
    ASSERT_TRUE(winlayer::decodeIco(ico.data(), ico.size(), icons, error)) << error;
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].width, 32);
    EXPECT_EQ(icons[1].width, 16);
}

// A 2 x 2 picture, 8 bits, two colours, bottom-up: its bottom row is red, its top row blue.
std::vector<std::uint8_t> tinyBmp()
{
    std::vector<std::uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,
                                   40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0,
                                   0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   2, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 255, 0, 255, 0, 0, 0,  // red, blue (BGR0)
                                   0, 0, 0, 0, 1, 1, 0, 0};
    return b;
}

TEST(ImageDecode, ReadsRowsBottomUpThroughThePalette)
{
    winlayer::Pixmap p;
    std::string error;
    const auto bmp = tinyBmp();
    ASSERT_TRUE(winlayer::decodeBmp(bmp.data(), bmp.size(), p, error)) << error;
    const std::vector<std::uint8_t> expected = {0, 0, 255, 255, 0, 0, 255, 255,
                                                255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(p.rgba, expected);
}

TEST(ImageDecode, RejectsBrokenFilesWithoutReadingPastThem)
{
    struct Case {
        const char* what;
        std::size_t offset;  // byte to change, or the length to cut to when value < 0
        int value;
    };
    const Case cases[] = {
        {"cut inside the header", 20, -1},    {"cut inside the palette", 60, -1},
        {"cut inside the pixels", 68, -1},    {"not BM", 0, 'X'},
        {"24 bits", 28, 24},                  {"compressed", 30, 1},
        {"zero width", 18, 0},                {"huge width", 21, 0x7F},
        {"too many colours", 47, 1},          {"pixels past the end", 10, 200},
        {"header size past the end", 15, 0x10},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bmp = tinyBmp();
        if (c.value < 0)
            bmp.resize(c.offset);
        else
            bmp[c.offset] = std::uint8_t(c.value);
        // A copy of exactly the stated size, so that ASan sees any read past it.
        std::vector<std::uint8_t> exact(bmp);
        winlayer::Pixmap p;
        std::string error;
        EXPECT_FALSE(winlayer::decodeBmp(exact.data(), exact.size(), p, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ImageDecode, RejectsBrokenIcons)
{
    const auto real = resourceBytes(winlayer::findIcon(IDI_LAUNCHER));
    struct Case {
        const char* what;
        std::size_t offset;
        int value;
    };
    const Case cases[] = {
        {"cut inside the directory", 10, -1}, {"cut inside the first image", 200, -1},
        {"no images", 4, 0},                  {"image offset past the end", 21, 0x40},
        {"image size past the end", 17, 0x40}, {"not an icon", 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> ico = real;
        if (c.value < 0)
            ico.resize(c.offset);
        else
            ico[c.offset] = std::uint8_t(c.value);
        std::vector<winlayer::Pixmap> images;
        std::string error;
        EXPECT_FALSE(winlayer::decodeIco(ico.data(), ico.size(), images, error)) << c.what;
    }
}

}  // namespace
