/*
 * Writes progress lines to standard output and appends error lines to the log file.
 */
#include "console.h"

#include <cstdio>

void printLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void appendLogLine(const std::string& text)
{
    // The log is opened and closed for each line; a failed open drops the line.
    std::FILE* log = std::fopen(kLogPath, "a");
    if (!log)
        return;
    std::fwrite(text.data(), 1, text.size(), log);
    std::fputc('\n', log);
    std::fflush(log);
    std::fclose(log);
}
