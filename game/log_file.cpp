#include "log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool lostLineReported = false;

ssize_t writeOnce(int fd, const std::string& bytes)
{
    ssize_t n;
    do
        n = write(fd, bytes.data(), bytes.size());
    while (n < 0 && errno == EINTR);
    return n;
}

// Takes back the n bytes a short write left at the end of the file. With other writers
// appending at the same time, the file may no longer end with them; then nothing is cut,
// since cutting would take another writer's line with ours.
bool undoPartialWrite(int fd, ssize_t n)
{
    off_t end = lseek(fd, 0, SEEK_CUR);
    struct stat info;
    if (end < n || fstat(fd, &info) != 0 || info.st_size != end)
        return false;
    return ftruncate(fd, end - n) == 0;
}

} // namespace

int openForAppending(const char* path, std::string& cause)
{
    const char* notRegular = "keine gewoehnliche Datei";
    // Looked at before the open, as the data files are: opening a FIFO or a device can have
    // effects of its own (a FIFO's waiting reader is let go). A folder fails the open by itself.
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        cause = notRegular;
        return -1;
    }
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENXIO: a FIFO without a reader, or a device without a driver.
        cause = errno == ENXIO ? notRegular : std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        cause = notRegular;
        close(fd);
        return -1;
    }
    return fd;
}

std::string appendLine(const char* path, const std::string& text)
{
    std::string cause;
    int fd = openForAppending(path, cause);
    if (fd < 0)
        return cause;
    std::string line = text + '\n';
    ssize_t n = writeOnce(fd, line);
    if (n < 0)
        cause = std::strerror(errno);
    else if (size_t(n) < line.size())
        cause = undoPartialWrite(fd, n) ? "kein Platz fuer die ganze Zeile"
                                        : "nur zum Teil geschrieben";
    close(fd);
    return cause;
}

int openLog()
{
    std::string cause;
    return openForAppending(kLogPath, cause);
}

void closeLog(int log)
{
    if (log >= 0)
        close(log);
}

void appendLogLine(const std::string& text)
{
    std::string cause = appendLine(kLogPath, text);
    if (cause.empty() || lostLineReported)
        return;
    lostLineReported = true;
    std::fprintf(stderr, "Log-Datei %s kann nicht beschrieben werden: %s\n", kLogPath,
                 cause.c_str());
    std::fflush(stderr);
}

void forgetLostLogLines()
{
    lostLineReported = false;
}
