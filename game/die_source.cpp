/*
 * Rolls with the local rand() on a die-button click and resets at once for a new game.
 */
#include "die_source.h"

#include "console.h"
#include "new_game.h"
#include "rules.h"
#include "turn.h"

#include <cstdlib>

bool rollAtOneScreen(GameState& s, bool dieClicked)
{
    if (!dieClicked || winnerOf(s) != 0 || !s.running)
        return false;
    // The remainder by the face count, shifted up, gives a face from kLowestFace to kHighestFace.
    rollAndMove(s, std::rand() % (kHighestFace - kLowestFace + 1) + kLowestFace);
    return true;
}

void newGameAtOneScreen(GameState& s)
{
    printLine("Neues Spiel");
    resetGame(s);
}
