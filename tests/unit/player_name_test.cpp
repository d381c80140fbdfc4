// A name as the launcher, the page and the online server make it for data/player.dat.
#include "player_name.h"

#include <gtest/gtest.h>

TEST(PlayerName, IsMadeAsTheLauncherMakesIt)
{
    struct Case { std::string typed, bytes; } cases[] = {
        {"Anna", "Anna"},
        {"Zo\xc3\xab \xe2\x98\x83", "Zo\xeb ?"},          // ë kept as 0xEB, the snowman '?'
        {"\xe2\x82\xac uro", "\x80 uro"},                  // the euro sign is 0x80
        {"An\r\nna\n", "Anna"},                            // line ends removed
        {"\xff\xfe", "??"},                                // malformed UTF-8
        {std::string("C\0D", 3), "C?D"},                  // a NUL would end the name
        {"\xef\xbf\xbd" "A", "?A"},                     // a lone surrogate, as the page encodes it
        {std::string(70, 'x'), std::string(64, 'x')},      // bounded
        {std::string(63, 'x') + "\xc3\xa4", std::string(63, 'x') + "\xe4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playerName(c.typed), c.bytes) << c.typed;
}

TEST(PlayerName, ShowsSomethingOnlyWithACharacterTheGameDraws)
{
    struct Case { std::string typed; bool shows; } cases[] = {
        {"Anna", true},
        {"?", true},                                       // a '?' typed as such
        {"", false},
        {" \t\xc2\xa0", false},                           // blanks, the no-break space among them
        {"\xe3\x80\x80", false},                            // U+3000, an ideographic space: '?'
        {"\xe2\x80\x8b", false},                            // a zero-width space: '?'
        {"\xc2\xad\x01", false},                            // a soft hyphen and a control character
        {"\xe6\x97\xa5\xe6\x9c\xac", false},                // 日本: "??"
        {"\xe6\x97\xa5" "A", true},
        {"\xff", false},                                   // malformed UTF-8
        {"\xe2\x82\xac", true},                             // the euro sign
    };
    for (const Case& c : cases)
        EXPECT_EQ(showsSomething(c.typed), c.shows) << c.typed;
}
