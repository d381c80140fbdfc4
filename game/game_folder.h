// Makes the game's own folder the working directory, from wherever the game was started.
#pragma once

// Called first thing by main with argv[0]. The game lies at FOLDER/data/MOX.exe and works in
// FOLDER, found from the path it was started by without resolving links, so that a game started
// through a link plays in the folder that holds the link. A name without a slash (a start
// through PATH) says nothing about the folder; then the kernel's path of the program counts.
// Ends the program with exit code 1 when the folder cannot be entered.
void enterGameFolder(const char* programPath);
