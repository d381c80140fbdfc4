// The board and the players as the data files describe them: the track, the red and blue
// fields and the two names. Start-up reads each file once and hands what it read to the game
// as values; nothing here keeps a global.
#pragma once

#include "board.h"
#include "file_names.h"

#include <cstdint>
#include <string>
#include <vector>

// One coordinate file as read: x and y apart, as the file lists them.
struct CoordinateLists {
    std::vector<int32_t> x, y;
};

// data/player.dat as read: the names in Windows-1252 bytes and each name's glyph columns
// (letterIndex of every byte, then a 0). After a failed read the letters are the raw bytes,
// as the game always had them.
struct PlayerNames {
    std::string name1, name2;
    std::vector<int32_t> letters1, letters2;
};

// Each reader runs once at start-up. It reports success on the console, a failure on the
// console and in data/log.txt, and never stops start-up; a failed read gives what was read
// before the fault.
CoordinateLists readCoords();
CoordinateLists readBlueFields();
CoordinateLists readRedFields();
PlayerNames readPlayers();

// Splits a player file into its first two lines. A CR right before a line feed belongs to
// the line end. Returns false when the second line is missing; the names then hold what was
// read before the failure.
bool parsePlayerLines(const std::string& content, std::string& name1, std::string& name2);

// The glyph columns of a name's bytes, then a 0, as the player reader gives them.
std::vector<int32_t> nameLetters(const std::string& name);

// The board the three coordinate files make.
Board boardOf(const CoordinateLists& track, const CoordinateLists& red, const CoordinateLists& blue);
