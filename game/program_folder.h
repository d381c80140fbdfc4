// Where a program lies, by the path it was started by: shared by the game and the launcher.
#pragma once

#include <string>

// The folder that holds the started program, found from programPath (argv[0]) by its text
// alone, so that a program started through a link belongs to the folder of the link. A name
// without a slash (a start through PATH) names no folder; then the kernel's path of the program
// counts. Empty, with errno set, when neither tells.
std::string programFolder(const char* programPath);

// The folder that holds path, by the text alone: "a/b" gives "a", "b" gives ".", "." gives
// "./..".
std::string folderOf(std::string path);
