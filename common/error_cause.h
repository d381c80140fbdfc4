// Why a file could not be written or a program not started, in the player's words.
#pragma once

#include <string>

// The German cause for a system error number (errno), UTF-8, from the one table of causes
// (error_causes.def). Numbers without a row of their own give "Systemfehler N" and the
// system's text.
std::string errorCause(int error);
