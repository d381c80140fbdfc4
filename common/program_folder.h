// Where a program lies, by the path it was started by, and entering its folder: shared by the
// game and the launcher.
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

// Called first thing by main, with argv[0]: makes the program's folder the working directory,
// or the folder above it when `above` (the game lies at FOLDER/data/MOX.exe and works in
// FOLDER). Where that fails, one line on standard error, "<name> nicht gefunden: …" or
// "<name> FOLDER kann nicht betreten werden: …" with the German cause, and the program ends
// with exit code 1.
void enterProgramFolder(const char* programPath, bool above, const char* name);
