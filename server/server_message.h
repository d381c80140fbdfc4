// The JSON text frames the server sends; docs/online.md describes each.
#pragma once

#include "room.h"

#include <string>

// What the pages are told of the seats' devices: connected now, else when last connected (0:
// never, or not known), with the server's clock so that a page measures ages against it.
struct Presence {
    bool present[2] = {false, false};
    int64_t seen[2] = {0, 0};
    int64_t now = 0;
};

// The error code of a refusal on the wire ("bad", "turn", ...).
const char* errorCode(Refusal refusal);

// room: nullptr for an unknown one; board: the server's board digest, left out when empty.
// The summary a page reads before taking a seat (the list of its games shows it).
std::string helloMessage(const std::string& id, const Room* room, const std::string& board, const Presence& seen);
std::string seatMessage(int seat, const std::string& token);
std::string stateMessage(const Room& room, const Presence& presence);
std::string rolledMessage(int32_t game, int32_t n, int32_t die);
std::string newGameMessage(int32_t game);
std::string presenceMessage(const Room& room, const Presence& presence);
std::string pongMessage();
std::string errorMessage(Refusal refusal);
