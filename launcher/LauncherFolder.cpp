// The launcher's folder, found from the started program's path, entered before anything else.
#include "LauncherFolder.h"

#include "program_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void EnterLauncherFolder(const char* programPath)
{
    const std::string folder = programFolder(programPath);
    if (folder.empty()) {
        std::fprintf(stderr, "MOX_Start: Programmordner nicht gefunden: %s\n", std::strerror(errno));
        std::exit(1);
    }
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "MOX_Start: Programmordner %s kann nicht betreten werden: %s\n",
                     folder.c_str(), std::strerror(errno));
        std::exit(1);
    }
}
