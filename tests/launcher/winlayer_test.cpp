// The layer's own pieces: the UTF-8 <-> Windows-1252 table, the compiled resources and the
// halftone stretch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer.h"
#include "resource.h"
#include "resources.h"
#include "win1252.h"

namespace {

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
        {"eins\r\nzwei", "eins\r\nzwei"},  // line ends are the dialog's business
        {"tab\tstays", "tab\tstays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWin1252(c.utf8), c.bytes) << c.utf8;
}

// A malformed sequence gives one '?' per byte it spans, and whatever follows it is read
// afresh; a well-formed character the code page lacks gives a single '?'. A decoder that let
// an overlong form through would turn E0 80 8A into a line end inside a name.
TEST(Win1252, EachByteOfMalformedUtf8BecomesOneQuestionMark)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"overlong 2 bytes", "\xC0\x80|\xC1\xBF|\xC0\x8A", "??|??|??"},
        {"overlong 3 bytes", "\xE0\x80\x8A|\xE0\x80\xAF|\xE0\x9F\xBF", "???|???|???"},
        {"overlong 4 bytes", "\xF0\x80\x80\x8A|\xF0\x8F\xBF\xBF", "????|????"},
        {"lowest 3 and 4 byte forms", "\xE0\xA0\x80|\xF0\x90\x80\x80", "?|?"},
        {"surrogates", "\xED\xA0\x80|\xED\xBF\xBF|\xED\xA0\xBD\xED\xB2\xA9", "???|???|??????"},
        {"around the surrogates", "\xED\x9F\xBF|\xEE\x80\x80", "?|?"},
        {"past U+10FFFF", "\xF4\x90\x80\x80|\xF4\x8F\xBF\xBF", "????|?"},
        {"bytes over F4", "\xF5\x80\x80\x80|\xF8\x88\x80\x80\x80|\xFE\xFF", "????|?????|??"},
        {"stray continuations", "\x80|\xBF\xBF|A\x9F", "?|??|A?"},
        {"cut short at the end", "a\xE2\x82", "a??"},
        {"cut short at the end of 4", "a\xF0\x9F\x8E", "a???"},
        {"cut short by ASCII", "\xE2\x82" "A|\xF0\x9F\n", "??A|??\n"},
        {"cut short by a character", "\xE2\x82\xC3\xA4|\xC3\xE2\x82\xAC", "??\xE4|?\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWin1252(c.utf8), c.bytes) << c.what;
}

TEST(Win1252, EveryByteSurvivesTheRoundTrip)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        EXPECT_EQ(utf8ToWin1252(win1252ToUtf8(one)), one) << byte;
    }
    EXPECT_EQ(win1252ToUtf8("\x80\xFC"), "\xE2\x82\xAC\xC3\xBC");
}

// The resource compiler hands the layer the launcher's pictures as pixels of their own size.
TEST(Resources, HoldTheLaunchersPictures)
{
    const winlayer::Picture* background = winlayer::findById(winlayer::bitmaps, IDB_BACKGROUND);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 250);
    EXPECT_EQ(background->height, 142);
    EXPECT_EQ(background->depth, 3);

    std::vector<int> iconSizes;
    for (const winlayer::Picture* p = winlayer::icons; p->id != 0; ++p)
        if (p->id == IDI_LAUNCHER)
            iconSizes.push_back(p->width * 100 + p->height);
    EXPECT_EQ(iconSizes, (std::vector<int>{3232, 1616}));
}

// Each target pixel's centre is placed in the source and mixed from its neighbours, each
// channel alone and rounded; at the edges the outer pixels stand alone.
TEST(HalftoneStretch, MixesTheNeighboursAroundEachCentre)
{
    using Pixels = std::vector<unsigned char>;
    struct Case {
        const char* name;
        int width, height;
        Pixels pixels;
        int toWidth, toHeight;
        Pixels expected;
    };
    const Pixels ramp = {0, 255, 7, 255, 0, 7};
    const Pixels stretchedRamp = {0, 255, 7, 64, 191, 7, 191, 64, 7, 255, 0, 7};
    const Case cases[] = {
        {"same size", 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"across", 2, 1, ramp, 4, 1, stretchedRamp},
        {"down", 1, 2, ramp, 1, 4, stretchedRamp},
        {"white stays white", 2, 2, Pixels(12, 255), 3, 3, Pixels(27, 255)},
        {"both ways", 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 100, 40}, 4, 4,
         {0, 0, 0,  0, 0, 0,      0, 0, 0,       0, 0, 0,
          0, 0, 0,  13, 6, 3,    38, 19, 8,     50, 25, 10,
          0, 0, 0,  38, 19, 8,   113, 56, 23,   150, 75, 30,
          0, 0, 0,  50, 25, 10,  150, 75, 30,   200, 100, 40}},
    };
    for (const Case& c : cases) {
        Pixels out(std::size_t(c.toWidth) * c.toHeight * 3);
        winlayer::halftoneStretch(c.pixels.data(), c.width, c.height, out.data(), c.toWidth,
                                  c.toHeight);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

}  // namespace
