// The browser's die: at one screen as on the desktop, or, once the page has opened a room
// (web/page/room_game.js), the room's. A click on the die button is then only told to the page,
// which sends the wish to the server if this device's seat is on turn; what the server
// answers comes back through the exported functions below, in the order it was said, and is
// played here pass by pass with the same animation, banners and lines as a roll at one screen.
// At one screen the page may also hand back a game it kept (moxResume), placed the same way.
#include "die_source.h"

#include "catch_up.h"
#include "new_game.h"
#include "player_name.h"
#include "turn.h"

#include <emscripten.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

namespace {

struct RoomCommand {
    enum Kind { Roll, NewGame, CatchUp } kind;
    std::vector<int32_t> dice;  // Roll: the one die; CatchUp: the game's rolls so far
};

bool inRoom = false;
PlayerNames roomPlayers;
std::deque<RoomCommand> commands;

// The page listens as Module.onOnlineWish (web/page/room_game.js).
EM_JS(void, tellPage, (const char* wish), {
    if (Module['onOnlineWish']) Module['onOnlineWish'](UTF8ToString(wish));
});

}  // namespace

// Called by the page before the game starts: this game is the room's, played by these two
// (UTF-8, as the server sends them; made Windows-1252 names here, once).
extern "C" EMSCRIPTEN_KEEPALIVE void moxOnlineBegin(const char* name1, const char* name2)
{
    inRoom = true;
    std::string first = playerName(name1), second = playerName(name2);
    roomPlayers = {first, second, nameLetters(first), nameLetters(second)};
}

// The server's die for the next roll of the game.
extern "C" EMSCRIPTEN_KEEPALIVE void moxOnlineRoll(int32_t die)
{
    if (isFace(die))
        commands.push_back({RoomCommand::Roll, {die}});
}

// The server started the room's next game.
extern "C" EMSCRIPTEN_KEEPALIVE void moxOnlineNewGame()
{
    commands.push_back({RoomCommand::NewGame, {}});
}

// The room's game as the server keeps it, for a game this device has not followed roll by
// roll: one digit a roll ("3516"). Anything but a face refuses the whole list.
extern "C" EMSCRIPTEN_KEEPALIVE void moxOnlineCatchUp(const char* digits)
{
    RoomCommand command{RoomCommand::CatchUp, {}};
    size_t count = strnlen(digits, kMostRolls + 1);
    if (count > kMostRolls)
        return;
    for (size_t i = 0; i < count; ++i) {
        int32_t die = digits[i] - '0';
        if (!isFace(die))
            return;
        command.dice.push_back(die);
    }
    commands.push_back(command);
}

// A game at one screen that the page kept (a reload, the tab closed and opened again): its
// rolls so far, placed as a room's are, before the next click rolls on here.
extern "C" EMSCRIPTEN_KEEPALIVE void moxResume(const char* digits)
{
    moxOnlineCatchUp(digits);
}

bool playFromDieSource(GameState& s, bool dieClicked)
{
    if (!s.running)
        return false;
    if (inRoom && dieClicked && winnerOf(s) == 0)
        tellPage("roll");
    // A new game or a catch-up changes what the frame shows, so the pass draws it anyway; a
    // roll ends the pass's work, so that its frame is drawn before the next one starts.
    while (!commands.empty()) {
        RoomCommand command = commands.front();
        commands.pop_front();
        switch (command.kind) {
        case RoomCommand::Roll:
            if (winnerOf(s) != 0)
                break;
            rollAndMove(s, command.dice[0]);
            return true;
        case RoomCommand::NewGame:
            newGameAtOneScreen(s);
            break;
        case RoomCommand::CatchUp:
            // From a fresh game; a game that has already begun here starts afresh, as a new
            // game would, before it is placed.
            if (!s.game.dice.empty())
                resetGame(s);
            catchUp(s, command.dice);
            break;
        }
    }
    // At one screen only a kept game's catch-up is ever queued.
    return !inRoom && rollAtOneScreen(s, dieClicked);
}

void takeRoomPlayers(GameState& s)
{
    if (inRoom)
        givePlayers(s, roomPlayers);
}

void wishNewGame(GameState& s)
{
    if (inRoom)
        tellPage("new");
    else
        newGameAtOneScreen(s);
}
