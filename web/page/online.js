// Playing with a friend on another device: the room on the game's server, the invitation
// link, the friend's dialog, the WebSocket with its reconnects, and the game fed with the
// server's rolls (game/die_source_web.cpp). The page never chooses a roll and only sends the
// wish to roll when its own seat is on turn; the server checks again.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const page = window.moxPage;
  const name1 = $('IDC_PLAYER1_NAME');
  const name2 = $('IDC_PLAYER2_NAME');
  const playButton = $('online-play');
  const invitation = $('invitation');
  const linkField = $('invitation-link');
  const copyButton = $('invitation-copy');
  const shareButton = $('invitation-share');
  const leaveButton = $('invitation-leave');
  const statusLine = $('online-status');

  const TEXT = {
    needsName: 'Trag zuerst bei „Name - Spieler 1:“ deinen Namen ein.',
    needsServer: 'Online spielen geht nur, wenn die Seite vom Server des Spiels kommt. Diese Seite kommt ' +
                 'ohne ihn; zu zweit an einem Bildschirm spielen geht wie immer.',
    unreachable: 'Der Server des Spiels ist gerade nicht erreichbar. Versuch es gleich noch einmal.',
    connecting: 'Verbinde mit dem Server …',
    waiting: 'Warte auf deinen Freund … Schick ihm den Einladungslink.',
    invited: (who) => `${who} lädt dich zum Spiel ein. Trag bei „Name - Spieler 2:“ deinen Namen ein und ` +
                      'klick auf „Spiel starten“.',
    yourTurn: 'Du bist am Zug.',
    friendsTurn: 'Dein Freund ist am Zug – warte, bis er gewürfelt hat.',
    friendAway: 'Dein Freund ist gerade nicht verbunden. Das Spiel geht weiter, sobald er zurück ist.',
    friendLeft: 'Dein Freund hat das Spiel verlassen.',
    reconnecting: 'Die Verbindung zum Server ist unterbrochen. Verbinde neu …',
    offline: 'Dieses Gerät ist offline. Sobald es wieder online ist, geht das Spiel weiter.',
    full: 'Dieses Spiel ist schon voll: Zwei spielen darin bereits.',
    unknown: 'Dieses Spiel gibt es nicht (mehr). Mit „Online spielen“ fängst du ein neues an.',
    store: 'Der Server konnte den Zug nicht speichern; nichts ist verloren. Versuch es gleich noch einmal.',
    busy: 'Der Server ist gerade voll. Bitte später noch einmal versuchen.',
    refused: 'Der Server hat die Nachricht abgelehnt.',
    youLeft: 'Du hast das Online-Spiel verlassen.',
    elsewhere: 'Dieses Spiel geht in einem anderen Fenster weiter. Hier bleibt es stehen.',
    copied: 'Der Einladungslink ist kopiert.',
  };

  const ROOM_ID = /^[0-9a-f]{32}$/;
  const TOKEN = /^[0-9a-f]{32,128}$/;
  const MOST_ROLLS = 4096;            // as the game takes them (die_source_web.cpp)
  const LARGEST_MESSAGE = 64 * 1024;  // a room's state with every roll fits many times over
  const RECONNECT_MS = [250, 500, 1000, 2000, 4000, 8000];
  const LONG_HIDDEN_MS = 30000;
  // Missed rolls up to this many are played with their animation; more are placed at once.
  const ANIMATED_CATCH_UP = 2;

  const CLOSED_SEAT_TAKEN_ELSEWHERE = 4001;
  const CLOSED_ROOM_REMOVED = 4002;

  const tokenKey = (id) => 'mox-room-' + id;

  let room = null;  // the room this page is in, or null

  // What tests read: the room as this page knows it.
  window.mox.online = () => room && { id: room.id, seat: room.seat, game: room.game, dice: room.dice.slice(),
                                      connected: !!room.socket && room.socket.readyState === WebSocket.OPEN };

  function tell(text) {
    statusLine.textContent = text;
  }

  function other(seat) {
    return seat === 1 ? 2 : 1;
  }

  function seatOnTurn() {
    return room.dice.length % 2 === 0 ? 1 : 2;
  }

  function linkOf(id) {
    return new URL('#room=' + id, location.href).href;
  }

  function socketUrl(id) {
    const url = new URL('ws?room=' + id, location.href);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    url.hash = '';
    return url.href;
  }

  function readToken(id) {
    try {
      const token = localStorage.getItem(tokenKey(id));
      return token && TOKEN.test(token) ? token : null;
    } catch (error) {
      return null;
    }
  }

  function keepToken(id, token) {
    try {
      localStorage.setItem(tokenKey(id), token);
    } catch (error) {
      // Without storage the seat lasts as long as the page; a reload cannot rejoin it.
    }
  }

  function forgetToken(id) {
    try {
      localStorage.removeItem(tokenKey(id));
    } catch (error) { /* nothing kept */ }
  }

  function newRoom(id, ownName) {
    return {
      id, ownName, seat: null, token: readToken(id), game: 0, dice: [], names: [null, null],
      present: [false, false], left: [false, false], socket: null, attempts: 0, timer: null,
      done: false, hello: null, joining: false, starting: false, module: null, fed: null, wished: 0, wishedGame: -1,
    };
  }

  // Whatever the room says about the friend, or whose turn it is.
  function tellRoom() {
    if (!room || room.done || room.seat === null) return;
    const friend = other(room.seat) - 1;
    if (room.left[friend]) tell(TEXT.friendLeft);
    else if (room.names[1] === null) tell(TEXT.waiting);
    else if (!room.present[friend]) tell(TEXT.friendAway);
    else tell(seatOnTurn() === room.seat ? TEXT.yourTurn : TEXT.friendsTurn);
  }

  function send(message) {
    if (room && room.socket && room.socket.readyState === WebSocket.OPEN) {
      room.socket.send(JSON.stringify(message));
      return true;
    }
    return false;
  }

  function connect() {
    if (!room || room.done || room.socket) return;
    clearTimeout(room.timer);
    room.timer = null;
    if (!navigator.onLine) {
      tell(TEXT.offline);
      return;
    }
    const socket = new WebSocket(socketUrl(room.id));
    room.socket = socket;
    socket.addEventListener('message', (event) => {
      if (room && room.socket === socket) receive(event.data);
    });
    socket.addEventListener('close', (event) => {
      if (!room || room.socket !== socket) return;
      room.socket = null;
      if (room.done) return;
      // The server's own words (docs/online.md): the seat went on elsewhere, or the room was
      // removed after a day idle. Reconnecting would only take the seat from the other page.
      if (event.code === CLOSED_SEAT_TAKEN_ELSEWHERE) return stayAway(TEXT.elsewhere);
      if (event.code === CLOSED_ROOM_REMOVED) return leave(TEXT.unknown);
      tell(navigator.onLine ? TEXT.reconnecting : TEXT.offline);
      // An invitation opened where the site has no server (a static host) never connects.
      if (!room.hello && room.attempts === 0) checkServer(room);
      const wait = RECONNECT_MS[Math.min(room.attempts++, RECONNECT_MS.length - 1)];
      room.timer = setTimeout(connect, wait * (0.75 + Math.random() / 2));
    });
  }

  // Drops the connection and connects afresh at once: the server sends the room as it stands.
  function reconnect() {
    if (!room || room.done) return;
    if (room.socket) {
      const socket = room.socket;
      room.socket = null;
      socket.close();
    }
    room.attempts = 0;
    connect();
  }

  function leave(text) {
    if (!room) return;
    const gone = room;
    gone.done = true;
    clearTimeout(gone.timer);
    if (gone.socket) gone.socket.close();
    room = null;
    forgetToken(gone.id);
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    invitation.hidden = true;
    name1.readOnly = false;
    page.takeStart = null;
    playButton.disabled = false;
    tell(text);
  }

  // This page stops playing the room, but its seat and token stay for the page that took it.
  function stayAway(text) {
    room.done = true;
    clearTimeout(room.timer);
    tell(text);
  }

  function receive(data) {
    if (typeof data !== 'string' || data.length > LARGEST_MESSAGE) return;
    let message;
    try {
      message = JSON.parse(data);
    } catch (error) {
      return;
    }
    if (!message || typeof message !== 'object') return;
    switch (message.t) {
      case 'hello': return hello(message);
      case 'seat': return seated(message);
      case 'state': return state(message);
      case 'rolled': return rolled(message);
      case 'new': return newGame(message);
      case 'presence': return presence(message);
      case 'error': return refused(message);
    }
  }

  function isName(name) {
    return name === null || (typeof name === 'string' && name.length <= 256);
  }

  function isPair(value, check) {
    return Array.isArray(value) && value.length === 2 && value.every(check);
  }

  function isFace(die) {
    return Number.isInteger(die) && die >= 1 && die <= 6;
  }

  function isGame(game) {
    return Number.isInteger(game) && game >= 0;
  }

  function hello(message) {
    if (!isPair(message.names, isName)) return;
    room.hello = message;
    room.attempts = 0;
    // A wish sent on a connection that is gone may never have arrived.
    room.wished = 0;
    if (room.token) {
      send({ t: 'resume', token: room.token });
    } else if (room.ownName !== null) {
      send({ t: 'create', name: room.ownName });
    } else if (message.names[0] === null) {
      leave(TEXT.unknown);
    } else if (message.full) {
      leave(TEXT.full);
    } else {
      inviteFriend(message.names[0]);
    }
  }

  // The friend's dialog: the inviter's name as it stands in the room, not to be changed.
  function inviteFriend(inviter) {
    name1.value = inviter;
    name1.readOnly = true;
    name2.value = '';
    page.updateStart();
    name2.focus();
    room.joining = true;
    tell(TEXT.invited(inviter));
  }

  function seated(message) {
    if ((message.seat !== 1 && message.seat !== 2) || typeof message.token !== 'string' || !TOKEN.test(message.token)) return;
    room.seat = message.seat;
    room.token = message.token;
    keepToken(room.id, message.token);
    room.joining = false;
    if (message.seat === 1) showInvitation();
  }

  function state(message) {
    const { game, dice, names, present, left } = message;
    if (!isGame(game) || !Array.isArray(dice) || dice.length > MOST_ROLLS || !dice.every(isFace) ||
        !isPair(names, isName) || !isPair(present, (b) => typeof b === 'boolean') ||
        !isPair(left, (b) => typeof b === 'boolean')) return;
    Object.assign(room, { game, dice: dice.slice(), names, present, left });
    // The names as the room made them, which the game shows and the dialog keeps afterwards.
    if (names[0] !== null) name1.value = names[0];
    if (names[1] !== null) name2.value = names[1];
    if (names[0] !== null && names[1] !== null) {
      invitation.hidden = true;
      if (!room.module && !room.starting) startGame();
      else feed();
    } else if (room.seat === 1) {
      showInvitation();
    }
    tellRoom();
  }

  function rolled(message) {
    const { game, n, die } = message;
    if (!isGame(game) || !Number.isInteger(n) || !isFace(die) || game !== room.game || n <= room.dice.length) return;
    // A roll missed on this connection: the room as it stands comes with the next one.
    if (n !== room.dice.length + 1) return reconnect();
    room.dice.push(die);
    feed();
    tellRoom();
  }

  function newGame(message) {
    if (!isGame(message.game) || message.game <= room.game) return;
    room.game = message.game;
    room.dice = [];
    feed();
    tellRoom();
  }

  function presence(message) {
    if (!isPair(message.present, (b) => typeof b === 'boolean') || !isPair(message.left, (b) => typeof b === 'boolean')) return;
    room.present = message.present;
    room.left = message.left;
    tellRoom();
  }

  function refused(message) {
    switch (message.code) {
      case 'full':
        return leave(TEXT.full);
      case 'unknown': {
        // A token the room no longer knows (its seat was left): the friend may join anew. Else
        // the room is gone (its inviter stopped waiting, or the server dropped it).
        const staleToken = room.token !== null;
        forgetToken(room.id);
        room.token = null;
        if (!staleToken || room.seat !== null || !room.hello || room.hello.names[0] === null) return leave(TEXT.unknown);
        return hello(room.hello);
      }
      case 'busy':
        // No room was made (the server's or this address's bound of rooms): try again later.
        return leave(TEXT.busy);
      case 'rate':
        if (room.seat === null && !room.token) return leave(TEXT.busy);
        return tell(TEXT.refused);
      case 'store':
        room.wished = 0;
        return tell(TEXT.store);
      case 'turn':
      case 'stale':
        // Someone else's roll was quicker, or the game has just been won: nothing to say.
        return;
      default:
        return tell(TEXT.refused);
    }
  }

  function showInvitation() {
    linkField.value = linkOf(room.id);
    invitation.hidden = false;
    shareButton.hidden = typeof navigator.share !== 'function';
  }

  // The game module is told what the room did since it last heard: the next rolls to play,
  // a new game, or, when it has fallen too far behind, the whole game to place at once.
  function feed() {
    if (!room.fed) return;
    const module = room.module;
    const fed = room.fed;
    const missed = room.dice.slice(fed.dice.length);
    const prefix = fed.dice.every((die, i) => room.dice[i] === die);
    if (fed.game === room.game && prefix && missed.length <= ANIMATED_CATCH_UP) {
      for (const die of missed) module._moxOnlineRoll(die);
    } else if (fed.game < room.game) {
      module._moxOnlineNewGame();
      if (room.dice.length <= ANIMATED_CATCH_UP) room.dice.forEach((die) => module._moxOnlineRoll(die));
      else module.ccall('moxOnlineCatchUp', null, ['string'], [room.dice.join('')]);
    } else {
      module.ccall('moxOnlineCatchUp', null, ['string'], [room.dice.join('')]);
    }
    room.fed = { game: room.game, dice: room.dice.slice() };
  }

  function startGame() {
    const joined = room;
    joined.starting = true;
    page.runGame(joined.names[0], joined.names[1], {
      // Right before main runs: the game is the room's, and what the room has played so far is
      // placed at once.
      prepare(module) {
        joined.module = module;
        module.onOnlineWish = (wish) => wished(joined, wish);
        module._moxOnlineBegin();
        if (joined.dice.length > 0) module.ccall('moxOnlineCatchUp', null, ['string'], [joined.dice.join('')]);
        joined.fed = { game: joined.game, dice: joined.dice.slice() };
      },
      // Escape, the window's end or "Beenden": this player leaves the room for good.
      ended() {
        if (room !== joined) return;
        send({ t: 'leave' });
        leave(TEXT.youLeft);
      },
    }).then(() => {
      // Had the game not started (its files failed to load), the next state tries again.
      joined.starting = false;
    });
  }

  function wished(joined, wish) {
    if (room !== joined) return;
    if (wish === 'roll') {
      const n = joined.dice.length + 1;
      if (joined.left.some(Boolean)) return tell(TEXT.friendLeft);
      if (joined.seat !== seatOnTurn()) return tell(TEXT.friendsTurn);
      // One wish per roll: the server's answer plays it.
      if (joined.wished === n && joined.game === joined.wishedGame) return;
      if (send({ t: 'roll', game: joined.game, n })) {
        joined.wished = n;
        joined.wishedGame = joined.game;
      }
    } else if (wish === 'new') {
      send({ t: 'new', game: joined.game });
    }
  }

  function enter(id, ownName) {
    room = newRoom(id, ownName);
    playButton.disabled = true;
    // The room's game is started by the room: "Spiel starten" only joins as the friend.
    page.takeStart = () => {
      if (room && room.joining && room.seat === null && name2.value.length > 0) send({ t: 'join', name: name2.value });
      return true;
    };
    if (ownName !== null) name1.readOnly = true;
    tell(TEXT.connecting);
    connect();
  }

  // A fresh room's id from the server; null where the site has no server (a static host
  // answers 404, or with a page of its own); throws when nothing answers.
  async function freshRoomId() {
    const response = await fetch(new URL('api/room', location.href), { cache: 'no-store' });
    const answer = response.ok && (response.headers.get('content-type') || '').includes('json') ? await response.json() : null;
    return answer && typeof answer.room === 'string' && ROOM_ID.test(answer.room) ? answer.room : null;
  }

  async function checkServer(waiting) {
    let id;
    try {
      id = await freshRoomId();
    } catch (error) {
      return;  // nothing answers: the reconnects go on
    }
    if (!id && room === waiting) leave(TEXT.needsServer);
  }

  async function createRoom() {
    if (room || window.mox.running) return;
    if (name1.value.length === 0) {
      tell(TEXT.needsName);
      name1.focus();
      return;
    }
    let id;
    try {
      id = await freshRoomId();
    } catch (error) {
      tell(TEXT.unreachable);
      return;
    }
    if (!id) {
      tell(TEXT.needsServer);
      return;
    }
    history.replaceState(null, '', '#room=' + id);
    enter(id, name1.value);
  }

  function roomOfAddress() {
    const match = /^#room=([0-9a-f]{32})$/.exec(location.hash);
    return match ? match[1] : null;
  }

  playButton.addEventListener('click', createRoom);
  copyButton.addEventListener('click', async () => {
    linkField.select();
    try {
      await navigator.clipboard.writeText(linkField.value);
    } catch (error) {
      // Without the clipboard's permission the selected link is still there to copy by hand.
      document.execCommand('copy');
    }
    tell(TEXT.copied);
  });
  // The inviter gives up waiting: the room is left, and its link stops working.
  leaveButton.addEventListener('click', () => {
    send({ t: 'leave' });
    leave(TEXT.youLeft);
  });
  shareButton.addEventListener('click', () => {
    navigator.share({ title: document.title, url: linkField.value }).catch(() => {});
  });
  // A phone's screen lock or a change of network leaves a dead connection behind: the browser's
  // word that it is offline drops it, and its return, or the page shown again, connects anew.
  window.addEventListener('offline', () => {
    if (room && room.socket) {
      const socket = room.socket;
      room.socket = null;
      socket.close();
      tell(TEXT.offline);
    }
  });
  window.addEventListener('online', reconnect);
  // A connection that slept through a long hidden while may be dead without a word: it is
  // renewed, and the room's state comes with the new one.
  let hiddenSince = null;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      hiddenSince = performance.now();
      return;
    }
    const asleep = hiddenSince !== null && performance.now() - hiddenSince > LONG_HIDDEN_MS;
    hiddenSince = null;
    if (room && (!room.socket || asleep)) reconnect();
  });
  // A link opened while the page is open.
  window.addEventListener('hashchange', () => {
    const id = roomOfAddress();
    if (id && !room && !window.mox.running) enter(id, null);
  });

  const invited = roomOfAddress();
  if (invited) enter(invited, null);
})();
