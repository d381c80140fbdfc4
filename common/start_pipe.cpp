// Both ends of the start pipe: the game's taking of its descriptor and the launcher's reading.
#include "start_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kReportLimit = 4096;
}  // namespace

int takeStartPipe()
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

bool StartReport::take(const char* bytes, std::size_t count)
{
    const char* ready = static_cast<const char*>(std::memchr(bytes, kWindowShownByte, count));
    const std::size_t length = std::size_t((ready ? ready : bytes + count) - bytes);
    lines.append(bytes, std::min(length, kReportLimit - std::min(kReportLimit, lines.size())));
    return ready != nullptr;
}
