// The layer's own pieces: the UTF-8 <-> Windows-1252 table and the compiled resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"eins\r\nzwei", "eins\r\nzwei"},  // line ends are the dialog's business
        {"tab\tstays", "tab\tstays"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToWin1252(c.utf8), c.bytes) << c.utf8;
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
    const winlayer::Picture* background = winlayer::findBitmap(IDB_BACKGROUND);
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

}  // namespace
