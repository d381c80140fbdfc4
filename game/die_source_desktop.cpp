// The desktop's game is always played at one screen.
#include "die_source.h"

bool playFromDieSource(GameState& s, bool dieClicked)
{
    return rollAtOneScreen(s, dieClicked);
}

void wishNewGame(GameState& s)
{
    newGameAtOneScreen(s);
}

void takeRoomPlayers(GameState&) {}
