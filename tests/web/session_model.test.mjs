// The page's online session without a browser: whose turn it is, what the game module is fed
// to catch up, what the status line says, and which seats the browser keeps. Node's own test
// runner loads the page's scripts as the page does (web/page/seat_store.js, session.js,
// online_words.js).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { runInThisContext } from 'node:vm';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PAGE = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web/page');
// What the build writes into facts.js from the headers.
globalThis.MoxFacts = { lowestFace: 1, highestFace: 6, mostRolls: 4096 };
for (const file of ['seat_store.js', 'session.js', 'online_words.js']) {
  runInThisContext(readFileSync(path.join(PAGE, file), 'utf8'), { filename: file });
}
const { MoxSession: S, MoxOnlineWords: W, MoxSeats } = globalThis;

const TOKEN = 'a'.repeat(32);
const NOW = 1_800_000_000_000;

// A session seated in a room with both names, as the server's messages make it.
function seatedSession(seat, dice = [], extra = {}) {
  const s = S.create('0'.repeat(32), null, null);
  S.hello(s, { t: 'hello', names: ['Anna', 'Bert'], full: true }, NOW);
  S.seated(s, { t: 'seat', seat, token: TOKEN }, NOW);
  S.state(s, { t: 'state', game: 1, dice, names: ['Anna', 'Bert'], present: [true, true], left: [false, false], ...extra }, NOW);
  s.link = 'open';
  s.wasOpen = true;
  return s;
}

test('whose turn: the core\'s rule from the board\'s rolls once a game shows the room, the room\'s before', () => {
  const s = seatedSession(2, [3, 5, 1]);
  assert.equal(S.turn(s), 2);
  // The board still plays the last roll: it shows the roller's turn until its events say otherwise.
  S.showBoard(s, { dice: [3, 5], rolling: 0, winner: 0 });
  assert.equal(S.turn(s), 1);
  assert.equal(S.wishRoll(s), 'notYours', 'no wish before the board has the turn');
  S.showBoard(s, { dice: [3, 5, 1], rolling: 0, winner: 0 });
  assert.equal(S.wishRoll(s), 'wished');
  assert.deepEqual(s.wish, { game: 1, n: 4, sent: false });
  assert.equal(S.wishRoll(s), 'pending', 'one wish per roll');
  assert.equal(S.rolled(s, { game: 1, n: 4, die: 6 }), 'played');
  assert.equal(S.settleWish(s), true);
  assert.equal(S.rolled(s, { game: 1, n: 6, die: 2 }), 'gap');
  assert.equal(S.rolled(s, { game: 1, n: 4, die: 2 }), 'ignored', 'a roll told twice');
  assert.equal(S.rolled(s, { game: 1, n: 5, die: 7 }), 'ignored', 'no face');
});

test('catch-up: a few missed rolls are played, more or a rewritten game placed at once, a new game begun', () => {
  const cases = [
    // [fed dice, fed game, the room's game, the room's dice, commands]
    [[1, 2], 1, 1, [1, 2, 3], [{ roll: 3 }]],
    [[1, 2], 1, 1, [1, 2, 3, 4], [{ roll: 3 }, { roll: 4 }]],
    [[1], 1, 1, [1, 2, 3, 4], [{ catchUp: [1, 2, 3, 4] }]],
    [[1, 2], 1, 1, [5, 2, 3], [{ catchUp: [5, 2, 3] }]],
    [[1, 2], 1, 2, [4], [{ newGame: true }, { roll: 4 }]],
    [[1, 2], 1, 2, [4, 5, 6], [{ newGame: true }, { catchUp: [4, 5, 6] }]],
    [[1, 2, 3], 1, 1, [1, 2, 3], []],
  ];
  for (const [fedDice, fedGame, game, dice, commands] of cases) {
    const s = seatedSession(1, fedDice, { game: fedGame });
    assert.deepEqual(S.begin(s), fedDice);
    S.state(s, { t: 'state', game, dice, names: ['Anna', 'Bert'], present: [true, true], left: [false, false] }, NOW);
    assert.deepEqual(S.catchUp(s), commands, `${fedDice} → ${dice}`);
    assert.deepEqual(S.catchUp(s), [], 'fed once');
  }
});

test('the status line: never a turn while not connected, the turn to a player whose friend is away, a friend away for days', () => {
  const s = seatedSession(1, [2, 4]);
  S.showBoard(s, { dice: [2, 4], rolling: 0, winner: 0 });
  const cases = [
    ['connected, both there', {}, 'Du bist am Zug.'],
    ['the connection down', { link: 'down' }, W.TEXT.reconnecting],
    ['offline', { link: 'offline' }, W.TEXT.offline],
    ['the friend away', { present: [true, false] }, 'Du bist am Zug. Bert ist gerade nicht verbunden.'],
    ['the friend away for two days', { present: [true, false], clock: 0, seen: [null, NOW / 1000 - 2 * 86400 - 5] },
     'Du bist am Zug. Bert war zuletzt vor 2 Tagen da.'],
    ['the friend gone', { left: [false, true] }, W.TEXT.friendLeft('Bert')],
    ['a wish on its way', { wish: { game: 1, n: 3, sent: true } }, W.TEXT.rolling],
  ];
  for (const [what, change, words] of cases) {
    const t = { ...s, ...change };
    assert.equal(W.status(t, NOW), words, what);
    if (change.link) assert.equal(W.yourTurn(t), false, `${what}: no title or notice`);
  }
  const friendsTurn = seatedSession(2, [2, 4], { present: [false, true] });
  S.showBoard(friendsTurn, { dice: [2, 4], rolling: 0, winner: 0 });
  assert.equal(W.status(friendsTurn, NOW), 'Anna ist am Zug. Anna ist gerade nicht verbunden. Das Spiel geht weiter, sobald Anna zurück ist.');
  assert.equal(W.closedRoom({ names: ['Anna', 'Bert'], full: true, left: [true, false] }),
               'In diesem Spiel hat Anna aufgehört; es geht nicht weiter. Mit „Online spielen“ fängst du ein neues an.');
  assert.deepEqual([30, 60, 150, 3600, 7200, 86400, 3 * 86400].map(W.ago),
                   ['gerade eben', 'vor einer Minute', 'vor 2 Minuten', 'vor einer Stunde', 'vor 2 Stunden', 'vor einem Tag', 'vor 3 Tagen']);
});

test('the seats kept: a fresh token at once, a seat link taken out of the address, a player’s own leaving', () => {
  const map = new Map();
  const storage = {
    getItem: (k) => (map.has(k) ? map.get(k) : null), setItem: (k, v) => map.set(k, String(v)),
    removeItem: (k) => map.delete(k), key: (i) => [...map.keys()][i], get length() { return map.size; },
  };
  const seats = MoxSeats.of(storage);
  const room = 'b'.repeat(32);
  const replaced = [];
  const id = seats.takeSeatLink({ hash: `#room=${room}&seat=${'c'.repeat(32)}` },
                                { state: null, replaceState: (state, title, url) => replaced.push(url) });
  assert.equal(id, room);
  assert.deepEqual(replaced, [`#room=${room}`]);
  assert.equal(seats.token(room), 'c'.repeat(32));
  seats.keep(room, 2, 'd'.repeat(32), 5);
  assert.deepEqual([seats.token(room), seats.seat(room), seats.takenAt(room)], ['d'.repeat(32), 2, 5]);
  assert.deepEqual(seats.rooms(), [room]);
  seats.markLeft(room);
  assert.equal(seats.hasLeft(room), true);
  assert.equal(seats.takeSeatLink({ hash: `#room=${room}` }, null), null, 'an invitation holds no token');
  seats.forget(room);
  assert.deepEqual(seats.rooms(), []);
});
