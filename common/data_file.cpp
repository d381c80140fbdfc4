#include "data_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DataFile outcome(DataFileOutcome what, int error = 0)
{
    DataFile file;
    file.outcome = what;
    file.error = error;
    return file;
}

// Reads until the end of the file, or until one byte more than limit shows the file too large
// (it may have grown since its size was looked at).
DataFile readWhole(int fd, size_t size, size_t limit)
{
    DataFile file;
    file.outcome = DataFileOutcome::read;
    file.content.resize(size < limit ? size + 1 : limit + 1);
    size_t got = 0;
    while (got <= limit) {
        if (got == file.content.size())
            file.content.resize(limit + 1);
        ssize_t n = read(fd, &file.content[got], file.content.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return outcome(DataFileOutcome::readFailed, errno);
        if (n == 0)
            break;
        got += size_t(n);
    }
    if (got > limit)
        return outcome(DataFileOutcome::tooLarge);
    file.content.resize(got);
    // Only a file that grew while it was read leaves much more room than it fills.
    if (file.content.capacity() > 2 * got + 4096)
        file.content.shrink_to_fit();
    return file;
}

// openRegularFile, also giving the file's size.
int openChecked(const char* path, int access, size_t limit, DataFile& why, size_t& size)
{
    // Looked at before the open, so that no device is ever opened (opening one can have
    // effects of its own); the open below then checks the file it really got.
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        why = outcome(DataFileOutcome::notRegular);
        return -1;
    }
    // Non-blocking, so that a FIFO swapped in after the look above is refused, not waited on.
    int fd = open(path, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            why = outcome(DataFileOutcome::missing, ENOENT);
        else if (error == EISDIR || error == ENXIO)
            why = outcome(DataFileOutcome::notRegular);
        else
            why = outcome(DataFileOutcome::notOpened, error);
        return -1;
    }
    if (fstat(fd, &info) != 0)
        why = outcome(DataFileOutcome::readFailed, errno);
    else if (!S_ISREG(info.st_mode))
        why = outcome(DataFileOutcome::notRegular);
    else if (info.st_size < 0 || uint64_t(info.st_size) > limit)
        why = outcome(DataFileOutcome::tooLarge);
    else {
        size = size_t(info.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

} // namespace

int openRegularFile(const char* path, int access, size_t limit, DataFile& why)
{
    size_t size;
    return openChecked(path, access, limit, why, size);
}

std::string causeOf(const DataFile& why, size_t limit)
{
    switch (why.outcome) {
    case DataFileOutcome::notRegular:
        return "keine gewoehnliche Datei";
    case DataFileOutcome::tooLarge:
        return "groesser als " + std::to_string(limit) + " Bytes";
    default:
        return std::strerror(why.error);
    }
}

namespace {

DataFile readRegularFile(const char* path, int access, size_t limit)
{
    DataFile file;
    size_t size;
    int fd = openChecked(path, access, limit, file, size);
    if (fd < 0)
        return file;
    file = readWhole(fd, size, limit);
    close(fd);
    return file;
}

} // namespace

DataFile readDataFile(const char* path, size_t limit)
{
    return readRegularFile(path, O_RDWR, limit);
}

DataFile readDataFileReadOnly(const char* path, size_t limit)
{
    return readRegularFile(path, O_RDONLY, limit);
}
