// Every call of the page into the game module for a room (game/die_source_web.cpp) and for a
// kept game, in one place: the game made the room's, its dice placed, played and begun anew.
'use strict';

window.MoxRoomGame = {
  // Right before main runs: the game is the room's, with its names; dice, the room's rolls so
  // far, are placed at once. wish(kind) hears the player's taps ('roll', 'new').
  begin(module, names, dice, wish) {
    module.onOnlineWish = wish;
    module.ccall('moxOnlineBegin', null, ['string', 'string'], names);
    if (dice.length > 0) module.ccall('moxOnlineCatchUp', null, ['string'], [dice.join('')]);
  },
  // The commands of MoxSession.catchUp, in order.
  play(module, commands) {
    for (const command of commands) {
      if (command.newGame) module._moxOnlineNewGame();
      else if (command.roll) module._moxOnlineRoll(command.roll);
      else module.ccall('moxOnlineCatchUp', null, ['string'], [command.catchUp.join('')]);
    }
  },
  // A game at one screen kept by saved_game.js, placed where it stood.
  resume(module, dice) {
    module.ccall('moxResume', null, ['string'], [dice.join('')]);
  },
};
