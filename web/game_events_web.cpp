// The page's narration (web/page/) listens as Module.onGameEvent: each event one plain object,
// the names in UTF-8.
#include "game_events.h"

#include "win1252.h"

#include <emscripten.h>

#include <string>

namespace {

// key: the name of the value, or null for an event that carries none.
EM_JS(void, tellPlayerEvent, (const char* type, int32_t player, const char* key, int32_t value), {
    var listener = Module['onGameEvent'];
    if (!listener) return;
    var event = {'type': UTF8ToString(type), 'player': player};
    if (key) event[UTF8ToString(key)] = value;
    listener(event);
});

// With the dice only for a state, which carries the fields, the turn and the winner too.
EM_JS(void, tellGameEvent, (const char* type, const char* name1, const char* name2,
                            const int32_t* dice, int32_t count, int32_t field1, int32_t field2,
                            int32_t toRoll, int32_t winner), {
    var listener = Module['onGameEvent'];
    if (!listener) return;
    var event = {'type': UTF8ToString(type), 'names': [UTF8ToString(name1), UTF8ToString(name2)]};
    if (dice) {
        event['dice'] = Array.from(HEAP32.subarray(dice >> 2, (dice >> 2) + count));
        event['fields'] = [field1, field2];
        event['toRoll'] = toRoll;
        event['winner'] = winner;
    }
    listener(event);
});

}  // namespace

void tellRolling(int32_t player)
{
    tellPlayerEvent("rolling", player, nullptr, 0);
}

void tellEvent(const GameEvent& event)
{
    switch (event.kind) {
    case GameEvent::Kind::Roll:
        return tellPlayerEvent("roll", event.player, "die", event.value);
    case GameEvent::Kind::Landing:
        return tellPlayerEvent("landing", event.player, "field", event.value);
    case GameEvent::Kind::RedStep:
        return tellPlayerEvent("red", event.player, "field", event.value);
    case GameEvent::Kind::BlueStep:
        return tellPlayerEvent("blue", event.player, "field", event.value);
    case GameEvent::Kind::Win:
        return tellPlayerEvent("win", event.player, nullptr, 0);
    }
}

void tellNewGame(const Game& game)
{
    tellGameEvent("newGame", win1252ToUtf8(game.name1).c_str(), win1252ToUtf8(game.name2).c_str(),
                  nullptr, 0, 0, 0, 0, 0);
}

void tellState(const Game& game, const Position& at)
{
    // A game without dice still has an address to hand over.
    static const int32_t none = 0;
    const int32_t* dice = game.dice.empty() ? &none : game.dice.data();
    tellGameEvent("state", win1252ToUtf8(game.name1).c_str(), win1252ToUtf8(game.name2).c_str(),
                  dice, int32_t(game.dice.size()), at.field[0], at.field[1], at.toRoll(),
                  at.winner);
}
