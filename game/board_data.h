// The board and the players as the data files describe them: the track, the red and blue
// fields and the two names. Start-up fills these once; afterwards they are only read, and
// the rules see them only as the values below.
#pragma once

#include "board.h"
#include "file_names.h"
#include "rules.h"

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

// Splits a player file into its first two lines. A CR right before a line feed belongs to
// the line end. Returns false when the second line is missing; the names then hold what was
// read before the failure.
bool parsePlayerLines(const std::string& content, std::string& name1, std::string& name2);

// Empties all ten objects; for tests that run the readers more than once.
void clearBoardData();

// What the readers read, as the values the game plays with: the board, and a game of the two
// names with no roll yet. Start-up takes them once.
Board boardAsRead();
Game gameAsRead();

