// The game's running account on standard output: one line per step.
#pragma once

#include <string>

// One progress line, flushed at once so the transcript stays in order with the window.
void printLine(const std::string& text);
