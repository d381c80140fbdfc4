// The game told in plain German for people beside the board, from the game's own events
// (Module.onGameEvent, game/game_events.h), never from its console lines: who rolled what,
// where the piece landed, a red or blue field and where it led, who won. The sentences of one
// moment form one paragraph of the live region, and the board's accessible name says whose
// turn it is. What the events make of the game (names, dice, fields, whose turn, the winner)
// is handed to the page's other scripts as the document's moxgamestate event.
'use strict';

(function () {
  const region = document.getElementById('narration');
  const GOAL = window.MoxFacts.goalField;  // a landing past the win threshold ends there

  let game = fresh(['', '']);
  let started = 0;        // games begun in this module
  let resuming = false;   // the next start is a kept game placed anew: its state tells it
  let pending = [];
  let turnEnds = false;   // a move was told: whose turn follows once its moment is over
  let moved = false;      // a red or blue field moved the roller's piece this turn
  let settling = false;
  // A start told at the end of its moment: a start followed at once by a state is the game
  // being placed anew (a catch-up), which the state tells.
  let start = null;

  function fresh(names) {
    return { names: names.slice(), dice: [], fields: [0, 0], winner: 0, rolling: 0, ended: false };
  }

  // Whose turn it is, by the one rule the session follows too.
  const seatOnTurn = window.MoxSession.seatOnTurn;
  const toRoll = () => seatOnTurn(game.dice.length);
  const nameOf = (player) => String(game.names[player - 1] || '').trim() || 'Spieler ' + player;
  const fieldWords = (field) => (field >= GOAL ? 'im Ziel' : field === 0 ? 'auf dem Startfeld' : 'auf Feld ' + field);

  function board() {
    return document.querySelector('#board canvas');
  }

  function tell(sentence) {
    pending.push(sentence);
    settleSoon();
  }

  function settleSoon() {
    if (settling) return;
    settling = true;
    queueMicrotask(settle);
  }

  // The end of one moment: whose turn follows a told move, the paragraph, the new state.
  function settle() {
    settling = false;
    if (start) pending.unshift(start);
    start = null;
    if (turnEnds) {
      turnEnds = false;
      game.rolling = 0;
      const roller = seatOnTurn(game.dice.length - 1);
      if (!game.winner) {
        if (moved) pending.push(nameOf(roller) + ' steht jetzt ' + fieldWords(game.fields[roller - 1]) + '.');
        pending.push(nameOf(toRoll()) + ' ist am Zug.');
      }
    }
    if (pending.length > 0) {
      const paragraph = document.createElement('p');
      paragraph.textContent = pending.join(' ');
      pending = [];
      region.appendChild(paragraph);
      region.scrollTop = region.scrollHeight;
    }
    announce();
  }

  function state() {
    return { names: game.names.slice(), dice: game.dice.slice(), fields: game.fields.slice(),
             toRoll: toRoll(), winner: game.winner, rolling: game.rolling, ended: game.ended };
  }

  function announce() {
    const canvas = board();
    if (canvas) {
      const words = game.winner ? nameOf(game.winner) + ' hat gewonnen'
                  : game.rolling ? nameOf(game.rolling) + ' würfelt'
                  : nameOf(toRoll()) + ' ist am Zug';
      canvas.setAttribute('aria-label', 'Spielbrett: ' + words);
    }
    document.dispatchEvent(new CustomEvent('moxgamestate', { detail: state() }));
  }

  const isPlayer = (p) => p === 1 || p === 2;
  const isField = (f) => Number.isInteger(f) && f >= 0;
  const isNames = (n) => Array.isArray(n) && n.length === 2 && n.every((s) => typeof s === 'string');

  const events = {
    newGame(e) {
      if (!isNames(e.names)) return;
      game = fresh(e.names);
      moved = turnEnds = false;
      // A kept game's start is told by the state that places it, right after.
      if (started++ > 0) start = 'Neues Spiel. ' + nameOf(1) + ' ist am Zug.';
      else if (!resuming) start = 'Das Spiel beginnt: ' + nameOf(1) + ' gegen ' + nameOf(2) + '. ' + nameOf(1) + ' ist am Zug.';
      if (start) settleSoon();
    },
    state(e) {
      if (!isNames(e.names) || !Array.isArray(e.dice) || !Array.isArray(e.fields) || !e.fields.every(isField)) return;
      const first = resuming;
      resuming = false;
      start = null;
      game = fresh(e.names);
      game.dice = e.dice.slice();
      game.fields = [Math.min(e.fields[0], GOAL), Math.min(e.fields[1], GOAL)];
      game.winner = isPlayer(e.winner) ? e.winner : 0;
      turnEnds = false;
      if (first) tell('Das Spiel geht weiter: ' + nameOf(1) + ' gegen ' + nameOf(2) + '.');
      tell(nameOf(1) + ' steht ' + fieldWords(game.fields[0]) + ', ' + nameOf(2) + ' ' + fieldWords(game.fields[1]) + '.');
      tell(game.winner ? nameOf(game.winner) + ' hat gewonnen.' : nameOf(toRoll()) + ' ist am Zug.');
    },
    rolling(e) {
      if (!isPlayer(e.player)) return;
      game.rolling = e.player;
      moved = false;
      settleSoon();
    },
    roll(e) {
      if (!isPlayer(e.player) || !Number.isInteger(e.die)) return;
      game.dice.push(e.die);
      game.rolling = e.player;
    },
    landing(e) {
      if (!isPlayer(e.player) || !isField(e.field)) return;
      game.fields[e.player - 1] = Math.min(e.field, GOAL);
      const die = game.dice[game.dice.length - 1];
      tell(nameOf(e.player) + ' würfelt eine ' + die +
           (e.field >= GOAL ? ' und zieht ins Ziel.' : ' und zieht auf Feld ' + e.field + '.'));
      turnEnds = true;
    },
    red(e) { step(e, 'Rotes Feld: ' + nameOf(e.player) + ' muss zurück.'); },
    blue(e) { step(e, 'Blaues Feld: ' + nameOf(e.player) + ' darf vor.'); },
    win(e) {
      if (!isPlayer(e.player)) return;
      game.winner = e.player;
      game.fields[e.player - 1] = GOAL;
      tell(nameOf(e.player) + ' hat gewonnen!');
    },
  };

  function step(e, sentence) {
    if (!isPlayer(e.player) || !isField(e.field)) return;
    game.fields[e.player - 1] = Math.min(e.field, GOAL);
    moved = true;
    turnEnds = true;
    tell(sentence);
  }

  window.MoxNarration = {
    // A game module starts; resuming: it will place a kept game (its state event tells it).
    begin(names, resume) {
      game = fresh(names);
      started = 0;
      resuming = !!resume;
      region.replaceChildren();
    },
    // One event of the game, as game_events_web.cpp hands it over.
    hear(event) {
      if (event && typeof event === 'object' && Object.prototype.hasOwnProperty.call(events, event.type)) {
        events[event.type](event);
      }
    },
    // The game has ended (Escape, the way back, or the winner's "Beenden").
    end() {
      tell('Das Spiel ist beendet.');
      game.winner = 0;
      game.ended = true;
    },
    state,
  };
})();
