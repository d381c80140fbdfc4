// How the game reports a failure: the line the players see, on the console or on standard
// error, together with its line in data/log.txt, so that neither is ever written alone.
// Started by the launcher, the game also hands its standard-error lines to the launcher's
// pipe, so that the launcher can show why a start failed.
#pragma once

#include <string>

// A data file that could not be read: logLine goes to the log, then the same line with an
// exclamation mark to the console; start-up goes on. The data readers use this.
void reportOnConsole(const std::string& logLine);

// A failure shown on standard error as errorLine (without its line end), and on the
// launcher's pipe while the window is not yet shown; logLine, when not empty, then goes to
// the log.
void reportOnStandardError(const std::string& errorLine, const std::string& logLine = "");

// A failure the game cannot start after: reported as above, then the process ends with
// exit code 1.
[[noreturn]] void exitWithError(const std::string& errorLine, const std::string& logLine = "");

// Called by main once the window is shown and start-up can no longer fail: tells the launcher
// so and closes its pipe.
void reportWindowShown();
