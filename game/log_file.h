// data/log.txt, the game's record of failures: lines are only ever appended, each one whole or
// not at all, and a log that is no regular file is never written or waited on.
#pragma once

#include "file_names.h"

#include <string>

// Opens path for appending, creating it when missing, without blocking (a FIFO without a
// reader would otherwise hold the game before its first line). Anything but a regular file
// is closed again. Returns the descriptor, or -1 with the cause in cause.
int openForAppending(const char* path, std::string& cause);

// Appends text and a line end to path with one write. A write that lands only in part (a
// full disk) is cut off again, so the file never ends in a torn line that the next one would
// be glued to. Returns an empty string, or the cause when the line was not written.
std::string appendLine(const char* path, const std::string& text);

// Called by main at start-up and shutdown: the log is held open for the whole run though
// nothing is written through it. A log that cannot be opened is not reported here.
int openLog();
void closeLog(int log);

// One failure line into data/log.txt through a descriptor of its own, so that several
// writers append side by side and none locks the others out. The first line of a run that
// cannot be written is reported on standard error; the rest are lost quietly.
void appendLogLine(const std::string& text);

// For tests: the next lost line is reported again.
void forgetLostLogLines();
