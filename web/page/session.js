// The page's online game as one record, the session: the room, this page's seat and token,
// the names, the room's dice (the server's, the only copy), who is connected or has left,
// the connection's state, the roll wished for, what the game module has been fed, and the
// board as the rules' events tell it. Only the server's messages, the game's events and the
// player's own acts change it; the status line, the title, the buttons and "Meine Spiele"
// are drawn from it (online_words.js, online.js). No element and no storage here, so that
// Node's test runner can try it (tests/web/session.unit.test.mjs).
'use strict';

(function (root) {
  const facts = root.MoxFacts;         // facts.js, written by the build from the headers
  const LONGEST_NAME = 256;
  const TOKEN = /^[0-9a-f]{32,128}$/;
  // Missed rolls up to this many are played with their animation; more are placed at once.
  const ANIMATED_CATCH_UP = 2;

  const other = (seat) => (seat === 1 ? 2 : 1);
  const isName = (name) => name === null || (typeof name === 'string' && name.length <= LONGEST_NAME);
  const isFace = (die) => Number.isInteger(die) && die >= facts.lowestFace && die <= facts.highestFace;
  const isGame = (game) => Number.isInteger(game) && game >= 0;
  const isFlag = (b) => typeof b === 'boolean';
  const isTime = (t) => t === null || (Number.isInteger(t) && t >= 0);
  const isPair = (value, check) => Array.isArray(value) && value.length === 2 && value.every(check);

  // Whose turn it is after this many rolls of a game: the core's rule (Position::toRoll).
  const seatOnTurn = (rolls) => (rolls % 2 === 0 ? 1 : 2);

  // ownName: the inviter's name for a room this page creates; null to join or resume.
  function create(id, token, ownName) {
    return {
      id, token, ownName,
      seat: null,
      takenAt: 0,             // when this page last took its seat (ms), see seatMovedWithin
      names: [null, null],
      game: 0,
      dice: [],
      present: [false, false],
      left: [false, false],
      seen: [null, null],     // the server's seconds when each seat was last connected
      clock: null,            // the server's seconds minus this device's, from the last "now"
      full: false,
      link: 'connecting',     // 'open' | 'down' | 'offline'
      wasOpen: false,
      // 'entering' → 'invited' (the friend's dialog) or 'seated'; 'moved' (the seat went on
      // elsewhere) and 'done' end it.
      phase: 'entering',
      hello: null,
      wish: null,             // { game, n, sent }: the roll asked for, until it has come
      asked: null,            // the seat wish (create, join, resume) last sent
      fed: null,              // { game, count }: what the game module has been given
      board: null,            // { rolls, rolling, winner } as the game's events tell it
      friendBack: false,
    };
  }

  // Whose turn it is, in one place: the board's rolls once a game shows the room, the
  // room's own before.
  function turn(s) {
    return seatOnTurn(s.board ? s.board.rolls : s.dice.length);
  }

  function friendName(s) {
    const seat = s.seat === null ? 1 : other(s.seat);
    const name = s.names[seat - 1];
    return (name && name.trim()) || 'Dein Freund';
  }

  function takeTime(s, message, nowMs) {
    if (Number.isInteger(message.now)) s.clock = message.now - nowMs / 1000;
    if (isPair(message.seen, isTime)) s.seen = message.seen.slice();
  }

  // Seconds since the friend's device was last connected, or null when not known.
  function friendAwayFor(s, nowMs) {
    if (s.seat === null || s.clock === null) return null;
    const seen = s.seen[other(s.seat) - 1];
    return seen === null ? null : Math.max(0, Math.round(nowMs / 1000 + s.clock - seen));
  }

  function hello(s, m, nowMs) {
    if (!isPair(m.names, isName)) return false;
    s.hello = m;
    s.names = m.names.slice();
    s.full = m.full === true;
    if (isPair(m.left, isFlag)) s.left = m.left.slice();
    takeTime(s, m, nowMs);
    // A wish sent on a connection that is gone may never have arrived: this one carries it.
    if (s.wish) s.wish.sent = false;
    return true;
  }

  function seated(s, m, nowMs) {
    if ((m.seat !== 1 && m.seat !== 2) || typeof m.token !== 'string' || !TOKEN.test(m.token)) return false;
    s.seat = m.seat;
    s.token = m.token;
    s.takenAt = nowMs;
    s.phase = 'seated';
    return true;
  }

  function state(s, m, nowMs) {
    const { game, dice, names, present, left } = m;
    if (!isGame(game) || !Array.isArray(dice) || dice.length > facts.mostRolls || !dice.every(isFace) ||
        !isPair(names, isName) || !isPair(present, isFlag) || !isPair(left, isFlag)) return false;
    const friend = s.seat === null ? -1 : other(s.seat) - 1;
    s.friendBack = friend >= 0 && s.names[friend] !== null && !s.present[friend] && present[friend];
    // Dice that do not go on from what the game was given are placed anew.
    if (s.fed && (game !== s.game || !s.dice.every((die, i) => dice[i] === die))) {
      if (game === s.game) s.fed.count = -1;
    }
    Object.assign(s, { game, dice: dice.slice(), names: names.slice(), present: present.slice(), left: left.slice() });
    takeTime(s, m, nowMs);
    return true;
  }

  // 'played', 'ignored', or 'gap': a roll missed on this connection (the next one brings the
  // room as it stands).
  function rolled(s, m) {
    const { game, n, die } = m;
    if (!isGame(game) || !Number.isInteger(n) || !isFace(die) || game !== s.game || n <= s.dice.length) return 'ignored';
    if (n !== s.dice.length + 1) return 'gap';
    s.dice.push(die);
    s.friendBack = false;
    return 'played';
  }

  function newGame(s, m) {
    if (!isGame(m.game) || m.game <= s.game) return false;
    s.game = m.game;
    s.dice = [];
    return true;
  }

  function presence(s, m, nowMs) {
    if (!isPair(m.present, isFlag) || !isPair(m.left, isFlag)) return false;
    const friend = s.seat === null ? -1 : other(s.seat) - 1;
    s.friendBack = friend >= 0 && !s.present[friend] && m.present[friend];
    s.present = m.present.slice();
    s.left = m.left.slice();
    takeTime(s, m, nowMs);
    return true;
  }

  // What the game module must be told to show the room: a list of { roll }, { newGame } and
  // { catchUp: dice } in order. A few missed rolls are played, more placed at once.
  function catchUp(s) {
    const fed = s.fed;
    const commands = [];
    const missed = s.dice.length - fed.count;
    if (fed.game === s.game && fed.count >= 0 && missed <= ANIMATED_CATCH_UP) {
      for (const die of s.dice.slice(fed.count)) commands.push({ roll: die });
    } else if (fed.game < s.game) {
      commands.push({ newGame: true });
      if (s.dice.length <= ANIMATED_CATCH_UP) for (const die of s.dice) commands.push({ roll: die });
      else commands.push({ catchUp: s.dice.slice() });
    } else {
      commands.push({ catchUp: s.dice.slice() });
    }
    s.fed = { game: s.game, count: s.dice.length };
    return commands;
  }

  // The first game module of the room: what it places before it starts.
  function begin(s) {
    s.fed = { game: s.game, count: s.dice.length };
    return s.dice.slice();
  }

  // A tap on the die: 'left' (nobody can roll here any more), 'notYours', 'pending' (asked
  // already), or 'wished' (s.wish is now the roll to ask for).
  function wishRoll(s) {
    if (s.left.some(Boolean)) return 'left';
    if (turn(s) !== s.seat || (s.board && s.board.winner)) return 'notYours';
    const n = s.dice.length + 1;
    if (s.wish && s.wish.game === s.game && s.wish.n === n) return 'pending';
    s.wish = { game: s.game, n, sent: false };
    return 'wished';
  }

  // A wish is done once its roll (or a newer game) has come. Says whether it was.
  function settleWish(s) {
    if (s.wish && (s.wish.game !== s.game || s.dice.length >= s.wish.n)) {
      s.wish = null;
      return true;
    }
    return false;
  }

  function wishPending(s) {
    return !!s.wish && s.wish.game === s.game && s.wish.n === s.dice.length + 1;
  }

  // The game as its events tell it (narration.js's moxgamestate): the board's side of the turn.
  function showBoard(s, detail) {
    s.board = detail ? { rolls: detail.dice.length, rolling: detail.rolling, winner: detail.winner } : null;
  }

  root.MoxSession = {
    create, turn, seatOnTurn, other, friendName, friendAwayFor, hello, seated, state, rolled, newGame,
    presence, catchUp, begin, wishRoll, settleWish, wishPending, showBoard,
  };
})(typeof window !== 'undefined' ? window : globalThis);
