// The text of a coordinate file (the track, the red or the blue fields): whitespace-separated
// decimal numbers, x then y. Pure: the game's readers and the server parse with it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends the whole pairs of a coordinate text to xs and ys. On a malformed text (a token
// that is no decimal 32-bit integer, or an odd count) it keeps the pairs before the fault
// and returns a German description of it; otherwise it returns an empty string.
std::string parseCoordinates(const char* text, size_t length,
                             std::vector<int32_t>& xs, std::vector<int32_t>& ys);
