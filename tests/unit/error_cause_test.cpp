// The one table of German causes: the system's text in its second column is what the start
// command matches in the tools' messages, so it must be the C library's own.
#include "error_cause.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>

TEST(ErrorCause, TheSystemTextOfEachRowIsTheCLibrarysOwn)
{
    std::setlocale(LC_MESSAGES, "C");
#define CAUSE(number, systemText, german) \
    EXPECT_STREQ(std::strerror(number), systemText) << #number;
#include "error_causes.def"
#undef CAUSE
}

TEST(ErrorCause, RowsGiveTheirWordsOthersTheNumberAndTheSystemText)
{
    EXPECT_EQ(errorCause(ENOSPC), "kein Platz mehr auf dem Datenträger");
    EXPECT_EQ(errorCause(ENAMETOOLONG), "der Pfad ist zu lang");
    EXPECT_EQ(errorCause(EXDEV), "Systemfehler " + std::to_string(EXDEV) + " (" + std::strerror(EXDEV) + ")");
}
