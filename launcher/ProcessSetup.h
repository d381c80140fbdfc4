// What the launcher's process needs before it opens anything.
#pragma once

// Called first thing by the application: standard input, output and error are made valid
// (/dev/null where one is closed), so that no file or connection of the launcher's own takes
// their numbers and is written to as standard error, or handed to the game as its console. A
// reader of standard error that went away costs the line, not the launcher (SIGPIPE is
// ignored), and a write beyond the file-size limit fails like one on a full disk (SIGXFSZ is
// ignored), so that data/player.dat reports it.
void PrepareLauncherProcess();
