// Why a file could not be written or a program not started, in the player's words.
#pragma once

#include <string>

// The German cause for a system error number (errno), as the launcher shows it after a path:
// one table for every failure the launcher reports, Windows-1252 bytes. Numbers without a
// row of their own give the system's text after a German phrase.
std::string ErrorCause(int error);
