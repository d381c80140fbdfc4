// The JSON text frames the server sends; docs/online.md describes each.
#pragma once

#include "room.h"

#include <string>

// The error code of a refusal on the wire ("bad", "turn", ...).
const char* errorCode(Refusal refusal);

// room: nullptr for an unknown one; board: the server's board digest, left out when empty.
std::string helloMessage(const std::string& id, const Room* room, const std::string& board = {});
std::string seatMessage(int seat, const std::string& token);
std::string stateMessage(const Room& room, const bool present[2]);
std::string rolledMessage(int32_t game, int32_t n, int32_t die);
std::string newGameMessage(int32_t game);
std::string presenceMessage(const Room& room, const bool present[2]);
std::string pongMessage();
std::string errorMessage(Refusal refusal);
