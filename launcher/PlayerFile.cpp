// Writing data/player.dat beside the old file and renaming it into place.
#include "PlayerFile.h"

#include "program_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

constexpr const char* kTemporaryInfix = ".tmp.";
// A launcher writes its file within moments; one this old was left by a killed launcher.
constexpr time_t kStaleSeconds = 60;

// A name of this process's own beside `path`, created exclusively with the mode a new file
// gets (0666 less the umask); -1 when there is none.
int createBeside(const char* path, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(path) + kTemporaryInfix + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// True when `text` is one or more decimal digits.
bool isNumber(const char* text, std::size_t length)
{
    if (length == 0)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// True for "<base>.tmp.<digits>.<digits>".
bool isTemporaryOf(const std::string& base, const char* name)
{
    const std::string prefix = base + kTemporaryInfix;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
        return false;
    const char* numbers = name + prefix.size();
    const char* dot = std::strchr(numbers, '.');
    return dot && isNumber(numbers, std::size_t(dot - numbers)) && isNumber(dot + 1, std::strlen(dot + 1));
}

}  // namespace

std::string withoutLineEnds(const std::string& name)
{
    std::string kept;
    for (char c : name)
        if (c != '\r' && c != '\n')
            kept += c;
    return kept;
}

void removeStaleTemporaries(const char* path)
{
    const std::string whole(path);
    const std::string base = whole.substr(whole.rfind('/') + 1);  // npos + 1 is 0
    DIR* dir = ::opendir(folderOf(whole).c_str());
    if (!dir)
        return;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info;
        if (!isTemporaryOf(base, entry->d_name) ||
            ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && now - info.st_mtime > kStaleSeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool writePlayerFile(const char* path, const std::string& first, const std::string& second)
{
    removeStaleTemporaries(path);
    std::string temporary;
    const int fd = createBeside(path, temporary);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, first + "\r\n" + second) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path) == 0)
        return true;
    if (written)
        error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}
