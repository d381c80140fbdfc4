// Where a game's rolls and new games come from. At one screen (the desktop, and the browser
// without a room) a click on the die button rolls with the standard library's rand() and
// "Neues Spiel" starts the next game at once. In the browser's online play
// (die_source_web.cpp) both come from the room on the server: a click is only a wish, which
// the page sends, and the roll plays when the server's value arrives, on both devices alike.
#pragma once

#include "game_state.h"

// Asked once a pass after the events. dieClicked: the pass's left press lay on the die
// button. Plays what the die source has for this pass (a roll, or online also a new game or a
// catch-up the room asks for) and says whether a roll was played.
bool playFromDieSource(GameState& state, bool dieClicked);

// The end menu's "Neues Spiel" was clicked.
void wishNewGame(GameState& state);

// A room's game is played by the room's players: in the browser's online play the page gives
// their names before the game starts, and they stand in place of data/player.dat's. Called by
// main once, after the readers; at one screen it changes nothing.
void takeRoomPlayers(GameState& state);

// The game at one screen, which die_source_desktop.cpp always plays and the browser plays
// without a room.
bool rollAtOneScreen(GameState& state, bool dieClicked);
void newGameAtOneScreen(GameState& state);
