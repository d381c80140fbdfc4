// The board and the players as the data files describe them: the track, the red and blue
// fields and the two names. Start-up fills these once; afterwards they are only read.
#pragma once

#include "board.h"
#include "file_names.h"

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<int32_t> trackX, trackY;
extern std::vector<int32_t> redFieldX, redFieldY;
extern std::vector<int32_t> blueFieldX, blueFieldY;
extern std::vector<int32_t> player1Letters, player2Letters;
extern std::string player1Name, player2Name;

// Each reader runs once at start-up. It reports success on the console, a failure on the
// console and in data/log.txt, and never stops start-up.
void readCoords();
void readBlueFields();
void readRedFields();
void readPlayers();

// Appends the whole pairs of a coordinate text to xs and ys. On a malformed text (a token
// that is no decimal 32-bit integer, or an odd count) it keeps the pairs before the fault
// and returns a German description of it; otherwise it returns an empty string.
std::string parseCoordinates(const char* text, size_t length,
                             std::vector<int32_t>& xs, std::vector<int32_t>& ys);

// Splits a player file into its first two lines. A CR right before a line feed belongs to
// the line end. Returns false when the second line is missing; the names then hold what was
// read before the failure.
bool parsePlayerLines(const std::string& content, std::string& name1, std::string& name2);

// Empties all ten objects; for tests that run the readers more than once.
void clearBoardData();


// The point of a track field. An index past the end of the track reads the goal's point and
// one before the start the start's, so no list is ever read outside its bounds. Needs at least
// one track field; start-up refuses to run without one.
struct TrackPoint {
    int32_t x, y;
};
TrackPoint trackPoint(int32_t index);
