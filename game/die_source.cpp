#include "die_source.h"

#include "board_data.h"
#include "console.h"
#include "game_events.h"
#include "game_loop.h"
#include "turn.h"

#include <cstdlib>

bool rollAtOneScreen(GameState& s, bool dieClicked)
{
    if (!dieClicked || s.player1Won || s.player2Won || !s.running)
        return false;
    rollAndMove(s, std::rand() % 6 + 1);
    return true;
}

void newGameAtOneScreen(GameState& s)
{
    printLine("Neues Spiel");
    resetGame(s);
    tellNewGame({player1Name, player2Name, {}});
}
