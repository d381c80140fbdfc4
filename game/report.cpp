#include "report.h"

#include "console.h"
#include "log_file.h"
#include "start_pipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Taken before main runs, before the game opens a file that could take the number.
int launcherPipe = takeStartPipe();

// A launcher that has gone costs the line, not the game: the game ignores SIGPIPE from its
// first line on (process_setup.h).
void writeToLauncher(const std::string& bytes)
{
    if (launcherPipe < 0)
        return;
    ssize_t n;
    do
        n = write(launcherPipe, bytes.data(), bytes.size());
    while (n < 0 && errno == EINTR);
}

} // namespace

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
    writeToLauncher(errorLine + '\n');
    if (!logLine.empty())
        appendLogLine(logLine);
}

void exitWithError(const std::string& errorLine, const std::string& logLine)
{
    reportOnStandardError(errorLine, logLine);
    std::exit(1);
}

void reportWindowShown()
{
    if (launcherPipe < 0)
        return;
    writeToLauncher(std::string(1, kWindowShownByte));
    close(launcherPipe);
    launcherPipe = -1;
}
