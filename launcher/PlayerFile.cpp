// Writing data/player.dat beside the old file and renaming it into place.
#include "PlayerFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// A name of this process's own beside `path`, created exclusively with the mode a new file
// gets (0666 less the umask); -1 when there is none.
int createBeside(const char* path, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(path) + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool writePlayerFile(const char* path, const std::string& first, const std::string& second)
{
    std::string temporary;
    const int fd = createBeside(path, temporary);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, first + "\r\n" + second) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (written && std::rename(temporary.c_str(), path) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}
