#include "report.h"

#include "console.h"
#include "log_file.h"

#include <cstdio>
#include <cstdlib>

void reportOnConsole(const std::string& logLine)
{
    appendLogLine(logLine);
    printLine(logLine + "!");
}

void reportOnStandardError(const std::string& errorLine, const std::string& logLine)
{
    std::fwrite(errorLine.data(), 1, errorLine.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!logLine.empty())
        appendLogLine(logLine);
}

void exitWithError(const std::string& errorLine, const std::string& logLine)
{
    reportOnStandardError(errorLine, logLine);
    std::exit(1);
}
