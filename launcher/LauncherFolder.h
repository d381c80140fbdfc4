// Makes the launcher's own folder the working directory, from wherever it was started.
#pragma once

// Called first thing by the application object with the path the launcher was started by.
// The launcher works in the folder that holds it, found without resolving links, so that a
// launcher started through a link works in the folder of the link. A name without a slash (a
// start through PATH) names no folder; then the kernel's path of the program counts. Ends the
// program with exit code 1 when the folder cannot be entered.
void EnterLauncherFolder(const char* programPath);
