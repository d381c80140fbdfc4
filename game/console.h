// The game's two text channels besides standard error: progress lines on standard output
// and failure lines appended to data/log.txt.
#pragma once

#include <string>

inline constexpr const char* kLogPath = "data/log.txt";

// One progress line, flushed at once so the transcript stays in order with the window.
void printLine(const std::string& text);

// Appends one line to data/log.txt through a stream of its own, opened and closed here, so
// that several writers may append while main keeps its own stream open. A log that cannot
// be opened loses the line silently.
void appendLogLine(const std::string& text);
