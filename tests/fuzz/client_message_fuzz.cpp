// Fuzz target for what a page sends the server: any bytes are either refused or read as one
// wish whose numbers are in range, and a name read from them becomes a bounded player name
// that the server's own messages carry as one JSON string.
#include "client_message.h"
#include "player_name.h"
#include "room.h"
#include "server_message.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<ClientMessage> m = parseClientMessage(text);
    if (!m)
        return 0;
    require(m->game >= 0 && m->n >= 0);
    std::string name = playerName(m->name);
    require(name.size() <= kPlayerNameBytes);
    require(name.find_first_of("\r\n") == std::string::npos);
    Room room;
    room.id = "0123456789abcdef0123456789abcdef";
    room.seats[0].taken = true;
    room.seats[0].name = name;
    Presence present;
    present.present[0] = true;
    std::string state = stateMessage(room, present);
    // The name is one string: no raw control character, and the message ends where its last
    // field, the server's clock, ends.
    for (char c : state)
        require(static_cast<unsigned char>(c) >= 0x20);
    const std::string last = ",\"now\":" + std::to_string(present.now) + "}";
    require(state.size() > last.size() && state.compare(state.size() - last.size(), last.size(), last) == 0);
    return 0;
}
