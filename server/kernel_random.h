// Room ids, seat tokens and die values from the kernel's random source (getrandom()), so that
// nobody can guess another room or seat, and no page or seed decides a roll.
#pragma once

#include <string>

// 128 bits as 32 lowercase hex digits.
std::string randomToken();

// True when text is a token as randomToken makes them; room ids in addresses are checked so.
bool isToken(const std::string& text);

// A fair die: kLowestFace to kHighestFace (rules.h).
int rollDie();
