// Where a program lies, by the path it was started by, and entering its folder.
#include "program_folder.h"

#include "error_cause.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string folderOf(std::string path)
{
    // Trailing slashes are dropped but a lone "/" is kept, so "a/b/" gives "a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // "." and ".." cannot be cut off by text, so the folder is reached by going up: "a/.." gives
    // "a/../..".
    if (last == "." || last == "..")
        return path + "/..";
    if (slash == std::string::npos)
        return ".";
    // "/b" gives "/", not an empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string programFolder(const char* programPath)
{
    if (programPath && std::strchr(programPath, '/'))
        return folderOf(programPath);
    char resolved[PATH_MAX];
    // readlink writes no terminator, so only length bytes are used. On failure it returns -1 with
    // errno set, which enterProgramFolder reports.
    const ssize_t length = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    return length > 0 ? folderOf(std::string(resolved, std::size_t(length))) : std::string();
}

void enterProgramFolder(const char* programPath, bool above, const char* name)
{
    std::string folder = programFolder(programPath);
    if (folder.empty()) {
        std::fprintf(stderr, "%s nicht gefunden: %s\n", name, errorCause(errno).c_str());
        std::exit(1);
    }
    // Applied to the folder found: "data/MOX.exe" gives "data", then ".".
    if (above)
        folder = folderOf(folder);
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "%s %s kann nicht betreten werden: %s\n", name, folder.c_str(),
                     errorCause(errno).c_str());
        std::exit(1);
    }
}
