// What a page may ask of the server, read from one WebSocket text frame. Every message is a
// wish: the room decides whether it is granted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ClientMessage {
    enum class Kind { Create, Join, Resume, Roll, New, Leave, Ping };
    Kind kind = Kind::Leave;
    std::string name;   // create, join: as typed, UTF-8
    std::string token;  // resume
    int32_t game = 0;   // roll, new
    int32_t n = 0;      // roll: 1-based
};

// A flat JSON object with "t" and the fields its kind needs, of the right types; unknown
// fields are ignored. Anything else (not JSON, nesting, duplicate or missing fields, numbers
// out of range, invalid UTF-8 escapes) gives nothing, which the server answers with "bad".
std::optional<ClientMessage> parseClientMessage(std::string_view text);
