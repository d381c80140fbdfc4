// The browser's page hears the game as plain objects through Module.onGameEvent (see
// web/page/narration.js); the names go as UTF-8 of their Windows-1252 bytes.
#include "game_events.h"

#include "win1252.h"

#include <emscripten.h>

namespace {

// Defines a JavaScript function callable from C++; the event is dropped when the page has set no
// Module.onGameEvent handler.
EM_JS(void, tellPageEvent, (const char* json), {
    if (Module['onGameEvent']) Module['onGameEvent'](JSON.parse(UTF8ToString(json)));
});

// A JSON string of valid UTF-8: quotes, backslashes and controls escaped.
std::string quoted(const std::string& bytes)
{
    std::string out = "\"";
    // Converting first means every byte of a multibyte character is 0x80 or above, so it passes
    // unescaped.
    for (char c : win1252ToUtf8(bytes)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string namesOf(const Game& game)
{
    // The two names go as a JSON array, player 1's name first.
    return "[" + quoted(game.name1) + "," + quoted(game.name2) + "]";
}

void tell(const std::string& json)
{
    tellPageEvent(json.c_str());
}

const char* typeOf(GameEvent::Kind kind)
{
    switch (kind) {
    case GameEvent::Kind::Roll: return "roll";
    case GameEvent::Kind::Landing: return "landing";
    case GameEvent::Kind::RedStep: return "red";
    case GameEvent::Kind::BlueStep: return "blue";
    case GameEvent::Kind::Win: return "win";
    }
    // This line is reached only by a value outside the five kinds, which gives an empty type.
    return "";
}

}  // namespace

void tellRolling(int32_t player)
{
    tell(R"({"type":"rolling","player":)" + std::to_string(player) + "}");
}

void tellEvent(const GameEvent& e)
{
    std::string json = std::string(R"({"type":")") + typeOf(e.kind) + R"(","player":)" + std::to_string(e.player);
    // Roll carries "die"; Landing, RedStep and BlueStep carry "field"; Win carries neither. Player
    // 2 rolling a 4 gives {"type":"roll","player":2,"die":4}.
    if (e.kind == GameEvent::Kind::Roll)
        json += R"(,"die":)" + std::to_string(e.value);
    else if (e.kind != GameEvent::Kind::Win)
        json += R"(,"field":)" + std::to_string(e.value);
    tell(json + "}");
}

void tellNewGame(const Game& game)
{
    tell(R"({"type":"newGame","names":)" + namesOf(game) + "}");
}

void tellState(const Game& game, const Position& at)
{
    std::string dice;
    for (int32_t die : game.dice)
        dice += (dice.empty() ? "" : ",") + std::to_string(die);
    // The fields list at.field[0] then at.field[1], followed by the player to roll and the winner.
    tell(R"({"type":"state","names":)" + namesOf(game) + R"(,"dice":[)" + dice + R"(],"fields":[)" +
         std::to_string(at.field[0]) + "," + std::to_string(at.field[1]) + R"(],"toRoll":)" +
         std::to_string(at.toRoll()) + R"(,"winner":)" + std::to_string(at.winner) + "}");
}
