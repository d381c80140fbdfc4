#include "report.h"

#include "console.h"
#include "log_file.h"
#include "start_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The descriptor the launcher named, if it really is the writing end of a pipe; -1 otherwise
// (started from a terminal, or a stray value). Taken before main runs, before the game opens
// a file that could take the number.
int takeLauncherPipe()
{
    const char* value = std::getenv(kStartPipeVariable);
    if (!value || *value < '0' || *value > '9')
        return -1;
    char* end = nullptr;
    errno = 0;
    const long fd = std::strtol(value, &end, 10);
    struct stat info;
    if (*end || errno || fd <= 2 || fd > 1 << 20 || fstat(int(fd), &info) != 0 ||
        !S_ISFIFO(info.st_mode) || (fcntl(int(fd), F_GETFL) & O_ACCMODE) != O_WRONLY)
        return -1;
    // The game never waits on the launcher, and the pipe is no other program's.
    fcntl(int(fd), F_SETFL, fcntl(int(fd), F_GETFL) | O_NONBLOCK);
    fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
}

int launcherPipe = takeLauncherPipe();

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
