// The game folder, found from the started program's path, entered before anything is read.
#include "game_folder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The folder that holds path, by the text alone: "a/b" gives "a", "b" gives ".", "." gives "./..".
std::string folderOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last == "." || last == "..")
        return path + "/..";
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string startedProgram(const char* programPath)
{
    if (programPath && std::strchr(programPath, '/'))
        return programPath;
    char resolved[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    return length > 0 ? std::string(resolved, std::size_t(length)) : std::string();
}

} // namespace

void enterGameFolder(const char* programPath)
{
    const std::string program = startedProgram(programPath);
    if (program.empty()) {
        std::fprintf(stderr, "Spielordner nicht gefunden: %s\n", std::strerror(errno));
        std::exit(1);
    }
    const std::string folder = folderOf(folderOf(program));
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Spielordner %s kann nicht betreten werden: %s\n", folder.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
}
