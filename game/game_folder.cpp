// The game folder, found from the started program's path, entered before anything is read.
#include "game_folder.h"

#include "program_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void enterGameFolder(const char* programPath)
{
    const std::string data = programFolder(programPath);
    if (data.empty()) {
        std::fprintf(stderr, "Spielordner nicht gefunden: %s\n", std::strerror(errno));
        std::exit(1);
    }
    const std::string folder = folderOf(data);
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "Spielordner %s kann nicht betreten werden: %s\n", folder.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
}
