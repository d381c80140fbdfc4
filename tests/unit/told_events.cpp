/*
 * Records each game event as one line of text in toldEvents. Each tell function builds its line
 * from a fixed word and space-prefixed numbers, then hands it to tell. While toldIntoTranscript is
 * set, tell also prints the line through printLine with "> " in front, so it lands among the
 * transcript's own lines.
 */
#include "told_events.h"

#include "console.h"
#include "game_events.h"

std::vector<std::string> toldEvents;
bool toldIntoTranscript = false;

namespace {

void tell(const std::string& line)
{
    toldEvents.push_back(line);
    if (toldIntoTranscript)
        printLine("> " + line);
}

// A leading space lets numbers be appended straight after a word, so player 1 rolling 3 gives
// "roll 1 3".
std::string number(int32_t value)
{
    return " " + std::to_string(value);
}

}  // namespace

void tellRolling(int32_t player)
{
    tell("rolling" + number(player));
}

void tellEvent(const GameEvent& event)
{
    switch (event.kind) {
    case GameEvent::Kind::Roll: return tell("roll" + number(event.player) + number(event.value));
    case GameEvent::Kind::Landing: return tell("landing" + number(event.player) + number(event.value));
    case GameEvent::Kind::RedStep: return tell("red" + number(event.player) + number(event.value));
    case GameEvent::Kind::BlueStep: return tell("blue" + number(event.player) + number(event.value));
    case GameEvent::Kind::Win: return tell("win" + number(event.player));
    }
}

void tellNewGame(const Game& game)
{
    tell("newGame " + game.name1 + " " + game.name2);
}

void tellState(const Game& game, const Position& at)
{
    // Dice are listed in the order they were rolled. The fields, toRoll and winner come from the
    // given position, not from the game.
    std::string line = "state " + game.name1 + " " + game.name2 + " dice";
    for (int32_t die : game.dice)
        line += number(die);
    tell(line + " fields" + number(at.field[0]) + number(at.field[1]) + " toRoll" +
         number(at.toRoll()) + " winner" + number(at.winner));
}
