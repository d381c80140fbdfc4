#include "server_message.h"

#include "win1252.h"

#include <cstdio>

namespace {

// A JSON string of text that is valid UTF-8; control characters are escaped, so a name is
// always one plain string for the page to show as text.
std::string quoted(const std::string& utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A seat's name as UTF-8 of its Windows-1252 bytes, or null for a seat nobody took.
std::string nameOf(const Seat& seat)
{
    return seat.taken ? quoted(win1252ToUtf8(seat.name)) : "null";
}

std::string pair(bool a, bool b)
{
    return std::string("[") + (a ? "true" : "false") + "," + (b ? "true" : "false") + "]";
}

std::string names(const Room& room)
{
    return "[" + nameOf(room.seats[0]) + "," + nameOf(room.seats[1]) + "]";
}

// "seen":[s1|null,s2|null],"now":S: a seat connected now or never seen is null.
std::string seenAndNow(const Presence& p)
{
    auto one = [&](int i) {
        return p.present[i] || p.seen[i] == 0 ? std::string("null") : std::to_string(p.seen[i]);
    };
    return R"(,"seen":[)" + one(0) + "," + one(1) + R"(],"now":)" + std::to_string(p.now);
}

}  // namespace

const char* errorCode(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: break;
    case Refusal::Bad: return "bad";
    case Refusal::Turn: return "turn";
    case Refusal::Stale: return "stale";
    case Refusal::Full: return "full";
    case Refusal::Unknown: return "unknown";
    case Refusal::Store: return "store";
    case Refusal::Rate: return "rate";
    case Refusal::Busy: return "busy";
    case Refusal::Left: return "left";
    case Refusal::Moved: return "moved";
    }
    return "bad";
}

std::string helloMessage(const std::string& id, const Room* room, const std::string& board, const Presence& seen)
{
    bool full = room && room->seats[0].taken && room->seats[1].taken;
    // Whose turn it is only while a game goes on: nobody's after a win, a leave, or before
    // the friend came.
    int turn = room && room->playing() && room->winner() == 0 ? room->seatToRoll() : 0;
    return R"({"t":"hello","room":)" + quoted(id) + R"(,"names":)" + (room ? names(*room) : "[null,null]") +
           R"(,"full":)" + (full ? "true" : "false") + (board.empty() ? "" : R"(,"board":)" + quoted(board)) +
           R"(,"left":)" + (room ? pair(room->seats[0].left, room->seats[1].left) : pair(false, false)) +
           R"(,"turn":)" + std::to_string(turn) + R"(,"last":)" + std::to_string(room ? room->touched : 0) +
           seenAndNow(seen) + "}";
}

std::string seatMessage(int seat, const std::string& token)
{
    return R"({"t":"seat","seat":)" + std::to_string(seat) + R"(,"token":)" + quoted(token) + "}";
}

std::string stateMessage(const Room& room, const Presence& p)
{
    std::string dice;
    for (int32_t d : room.dice())
        dice += (dice.empty() ? "" : ",") + std::to_string(d);
    return R"({"t":"state","game":)" + std::to_string(room.game) + R"(,"dice":[)" + dice +
           R"(],"names":)" + names(room) + R"(,"present":)" + pair(p.present[0], p.present[1]) +
           R"(,"left":)" + pair(room.seats[0].left, room.seats[1].left) + seenAndNow(p) + "}";
}

std::string rolledMessage(int32_t game, int32_t n, int32_t die)
{
    return R"({"t":"rolled","game":)" + std::to_string(game) + R"(,"n":)" + std::to_string(n) +
           R"(,"die":)" + std::to_string(die) + "}";
}

std::string newGameMessage(int32_t game)
{
    return R"({"t":"new","game":)" + std::to_string(game) + "}";
}

std::string presenceMessage(const Room& room, const Presence& p)
{
    return R"({"t":"presence","present":)" + pair(p.present[0], p.present[1]) + R"(,"left":)" +
           pair(room.seats[0].left, room.seats[1].left) + seenAndNow(p) + "}";
}

std::string pongMessage()
{
    return R"({"t":"pong"})";
}

std::string errorMessage(Refusal refusal)
{
    return R"({"t":"error","code":")" + std::string(errorCode(refusal)) + "\"}";
}
