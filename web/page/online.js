// Playing with a friend on another device: the room on the game's server, the invitation
// link and each player's own link to their seat, the friend's dialog, the WebSocket with its
// heartbeat and reconnects, and the game fed with the server's rolls
// (game/die_source_web.cpp). The page never chooses a roll and only sends the wish to roll
// when its own seat is on turn; the server checks again. Whose turn it is and who won, the
// status line takes from the game's events (narration.js), as the board shows them.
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
  const board = $('board');
  const layout = JSON.parse($('board-layout').textContent);
  const caption = document.title;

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
    friendsTurn: (friend) => `${friend} ist am Zug.`,
    friendHere: (friend) => `${friend} ist verbunden.`,
    friendAway: (friend) => `${friend} ist gerade nicht verbunden. Das Spiel geht weiter, sobald ${friend} zurück ist.`,
    friendLeft: (friend) => `${friend} hat das Spiel verlassen. Mit „Neu einladen“ fängst du ein neues Spiel an.`,
    youWon: 'Du hast gewonnen!',
    friendWon: (friend) => `${friend} hat gewonnen.`,
    rolling: 'Würfel wird geworfen …',
    titleYourTurn: 'Du bist am Zug – ',
    reconnecting: 'Die Verbindung zum Server ist unterbrochen. Verbinde neu …',
    offline: 'Dieses Gerät ist offline. Sobald es wieder online ist, geht das Spiel weiter.',
    full: 'Dieses Spiel ist schon voll: Zwei spielen darin bereits.',
    unknown: 'Dieses Spiel gibt es nicht (mehr). Mit „Online spielen“ fängst du ein neues an.',
    store: 'Der Server konnte den Zug nicht speichern; nichts ist verloren. Versuch es gleich noch einmal.',
    busy: 'Der Server ist gerade voll. Bitte später noch einmal versuchen.',
    refused: 'Der Server hat die Nachricht abgelehnt.',
    youLeft: 'Du hast das Online-Spiel verlassen.',
    left: 'Du hast dieses Spiel verlassen; es geht ohne dich nicht weiter. Mit „Online spielen“ fängst du ein neues an.',
    askLeave: 'Spiel verlassen? Dein Freund kann dann nicht weiterspielen.',
    elsewhere: 'Dieses Spiel geht in einem anderen Fenster weiter. Hier bleibt es stehen.',
    copied: 'Der Einladungslink ist kopiert.',
    seatCopied: 'Der Link zum Weiterspielen ist kopiert. Er gehört nur dir: Wer ihn öffnet, spielt an deinem Platz.',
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
  const leftKey = (id) => 'mox-left-' + id;

  let room = null;  // the room this page is in, or null
  let game = null;  // the game as its events tell it (narration.js): whose turn, who won
  let reinvite = false;  // "Neu einladen": a fresh room once the dialog is back

  // What tests read: the room as this page knows it.
  window.mox.online = () => room && { id: room.id, seat: room.seat, game: room.game, dice: room.dice.slice(),
                                      connected: !!room.socket && room.socket.readyState === WebSocket.OPEN,
                                      wish: room.wish && { ...room.wish }, done: room.done };

  function tell(text) {
    statusLine.textContent = text;
  }

  function other(seat) {
    return seat === 1 ? 2 : 1;
  }

  function seatOnTurn() {
    return room.dice.length % 2 === 0 ? 1 : 2;
  }

  function friendName() {
    const name = room.names[other(room.seat) - 1];
    return (name && name.trim()) || 'Dein Freund';
  }

  function linkOf(id, token) {
    return new URL('#room=' + id + (token ? '&seat=' + token : ''), location.href).href;
  }

  function socketUrl(id) {
    const url = new URL('ws?room=' + id, location.href);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    url.hash = '';
    return url.href;
  }

  function stored(key) {
    try {
      return localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }

  function store(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
    } catch (error) {
      // Without storage the seat lasts as long as the page; a reload cannot rejoin it.
    }
  }

  function readToken(id) {
    const token = stored(tokenKey(id));
    return token && TOKEN.test(token) ? token : null;
  }

  function newRoom(id, ownName) {
    return {
      id, ownName, seat: null, token: readToken(id), game: 0, dice: [], names: [null, null],
      present: [false, false], left: [false, false], socket: null, heartbeat: null, attempts: 0, timer: null,
      done: false, hello: null, joining: false, starting: false, module: null, fed: null,
      // The roll this page asked for and whether this connection carried it; a new connection
      // carries it again until the roll has come.
      wish: null,
    };
  }

  // The tab's title tells a player in another tab that it is their turn.
  function showTitle(yourTurn) {
    document.title = yourTurn && document.visibilityState === 'hidden' ? TEXT.titleYourTurn + caption : caption;
  }

  // Whatever the room says about the friend, whose turn it is as the board shows it, who won.
  function tellRoom() {
    showTitle(false);
    if (!room || room.done || room.seat === null) return;
    const friend = other(room.seat) - 1;
    if (room.left[friend]) return offerNewInvitation();
    if (room.names[1] === null) return tell(TEXT.waiting);
    if (!room.present[friend]) return tell(TEXT.friendAway(friendName()));
    if (!room.module || !game) return tell(TEXT.friendHere(friendName()));
    if (game.winner) return tell(game.winner === room.seat ? TEXT.youWon : TEXT.friendWon(friendName()));
    if (room.wish && room.wish.game === room.game && room.wish.n === room.dice.length + 1) return tell(TEXT.rolling);
    const yours = game.toRoll === room.seat && !game.rolling;
    showTitle(yours);
    // A friend back after being away is named once, before whose turn it is.
    const back = room.friendBack ? TEXT.friendHere(friendName()) + ' ' : '';
    tell(back + (yours ? TEXT.yourTurn : game.toRoll === room.seat ? TEXT.rolling : TEXT.friendsTurn(friendName())));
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
    socket.addEventListener('open', () => {
      if (room && room.socket === socket) room.heartbeat = window.MoxHeartbeat.watch(socket, () => dropped(socket));
    });
    socket.addEventListener('message', (event) => {
      if (!room || room.socket !== socket) return;
      if (room.heartbeat) room.heartbeat.heard();
      receive(event.data);
    });
    socket.addEventListener('close', (event) => {
      if (!room || room.socket !== socket) return;
      forgetSocket();
      if (room.done) return;
      // The server's own words (docs/online.md): the seat went on elsewhere, or the room was
      // removed after a day idle. Reconnecting would only take the seat from the other page.
      if (event.code === CLOSED_SEAT_TAKEN_ELSEWHERE) return stayAway(TEXT.elsewhere);
      if (event.code === CLOSED_ROOM_REMOVED) return leave(TEXT.unknown, true);
      retry();
    });
  }

  function forgetSocket() {
    if (room.heartbeat) room.heartbeat.stop();
    room.heartbeat = null;
    room.socket = null;
    pressDie(false);
  }

  function retry() {
    tell(navigator.onLine ? TEXT.reconnecting : TEXT.offline);
    // An invitation opened where the site has no server (a static host) never connects.
    if (!room.hello && room.attempts === 0) checkServer(room);
    clearTimeout(room.timer);
    const wait = RECONNECT_MS[Math.min(room.attempts++, RECONNECT_MS.length - 1)];
    room.timer = setTimeout(connect, wait * (0.75 + Math.random() / 2));
  }

  // The heartbeat heard nothing: the connection is dead though the browser thinks it open.
  function dropped(socket) {
    if (!room || room.socket !== socket) return;
    forgetSocket();
    socket.close();
    room.attempts = 0;
    retry();
  }

  // Drops the connection and connects afresh at once: the server sends the room as it stands.
  function reconnect() {
    if (!room || room.done) return;
    if (room.socket) {
      const socket = room.socket;
      forgetSocket();
      socket.close();
    }
    room.attempts = 0;
    connect();
  }

  // This page is done with the room. forget: the room or its seat is gone, so the token is
  // too; a seat left on purpose keeps it, for the server to say so when the link is opened.
  function leave(text, forget) {
    if (!room) return;
    const gone = room;
    gone.done = true;
    clearTimeout(gone.timer);
    if (gone.socket) {
      const socket = gone.socket;
      forgetSocket();
      socket.close();
    }
    room = null;
    if (forget) store(tokenKey(gone.id), null);
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    invitation.hidden = true;
    seatLink.hidden = true;
    reinviteButton.hidden = true;
    name1.readOnly = false;
    page.takeStart = null;
    playButton.disabled = false;
    showTitle(false);
    tell(text);
  }

  // This page stops playing the room, but its seat and token stay for the page that took it.
  function stayAway(text) {
    room.done = true;
    clearTimeout(room.timer);
    seatLink.hidden = true;
    pressDie(false);
    showTitle(false);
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
    // A wish sent on a connection that is gone may never have arrived: this one carries it.
    if (room.wish) room.wish.sent = false;
    if (room.token) {
      send({ t: 'resume', token: room.token });
    } else if (room.ownName !== null) {
      send({ t: 'create', name: room.ownName });
    } else if (message.names[0] === null) {
      leave(stored(leftKey(room.id)) ? TEXT.left : TEXT.unknown, true);
    } else if (message.full) {
      leave(TEXT.full, true);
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
    store(tokenKey(room.id), message.token);
    store(leftKey(room.id), null);
    room.joining = false;
    seatLinkField.value = linkOf(room.id, message.token);
    seatLink.hidden = false;
    if (message.seat === 1) showInvitation();
  }

  function state(message) {
    const { game: number, dice, names, present, left } = message;
    if (!isGame(number) || !Array.isArray(dice) || dice.length > MOST_ROLLS || !dice.every(isFace) ||
        !isPair(names, isName) || !isPair(present, (b) => typeof b === 'boolean') ||
        !isPair(left, (b) => typeof b === 'boolean')) return;
    const friend = room.seat === null ? -1 : other(room.seat) - 1;
    room.friendBack = friend >= 0 && room.names[friend] !== null && !room.present[friend] && present[friend];
    Object.assign(room, { game: number, dice: dice.slice(), names, present, left });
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
    settleWish();
    tellRoom();
  }

  function rolled(message) {
    const { game: number, n, die } = message;
    if (!isGame(number) || !Number.isInteger(n) || !isFace(die) || number !== room.game || n <= room.dice.length) return;
    // A roll missed on this connection: the room as it stands comes with the next one.
    if (n !== room.dice.length + 1) return reconnect();
    room.dice.push(die);
    room.friendBack = false;
    feed();
    settleWish();
    tellRoom();
  }

  function newGame(message) {
    if (!isGame(message.game) || message.game <= room.game) return;
    room.game = message.game;
    room.dice = [];
    feed();
    settleWish();
    tellRoom();
  }

  function presence(message) {
    if (!isPair(message.present, (b) => typeof b === 'boolean') || !isPair(message.left, (b) => typeof b === 'boolean')) return;
    const friend = room.seat === null ? -1 : other(room.seat) - 1;
    room.friendBack = friend >= 0 && !room.present[friend] && message.present[friend];
    room.present = message.present;
    room.left = message.left;
    tellRoom();
  }

  function refused(message) {
    switch (message.code) {
      case 'full':
        return leave(TEXT.full, true);
      case 'left':
        return leave(TEXT.left, false);
      case 'unknown': {
        // A token the room no longer knows: the friend may join anew. Else the room is gone
        // (its inviter stopped waiting, or the server dropped it).
        const staleToken = room.token !== null;
        store(tokenKey(room.id), null);
        room.token = null;
        if (!staleToken || room.seat !== null || !room.hello || room.hello.names[0] === null) {
          return leave(stored(leftKey(room.id)) ? TEXT.left : TEXT.unknown, true);
        }
        return hello(room.hello);
      }
      case 'busy':
        // No room was made (the server's or this address's bound of rooms): try again later.
        return leave(TEXT.busy);
      case 'rate':
        if (room.seat === null && !room.token) return leave(TEXT.busy);
        return tell(TEXT.refused);
      case 'store':
        if (room.wish) room.wish = null;
        pressDie(false);
        return tell(TEXT.store);
      case 'turn':
      case 'stale':
        // Someone else's roll was quicker, or the game has just been won: nothing to say.
        if (room.wish) room.wish = null;
        pressDie(false);
        return tellRoom();
      default:
        return tell(TEXT.refused);
    }
  }

  function showInvitation() {
    linkField.value = linkOf(room.id);
    invitation.hidden = false;
    shareButton.hidden = typeof navigator.share !== 'function';
  }

  // "Neu einladen" instead of a board nobody can play on.
  function offerNewInvitation() {
    reinviteButton.hidden = false;
    tell(TEXT.friendLeft(friendName()));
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
      // placed at once. Says whether it placed anything.
      prepare(module) {
        joined.module = module;
        module.onOnlineWish = (wish) => wished(joined, wish);
        module.ccall('moxOnlineBegin', null, ['string', 'string'], [joined.names[0], joined.names[1]]);
        if (joined.dice.length > 0) module.ccall('moxOnlineCatchUp', null, ['string'], [joined.dice.join('')]);
        joined.fed = { game: joined.game, dice: joined.dice.slice() };
        return joined.dice.length > 0;
      },
      // Escape (asked first), the window's end or "Beenden": this player leaves the room for
      // good. A page whose seat went on elsewhere only stops; the seat is not its own.
      ended() {
        if (room !== joined) return;
        pressDie(false);
        if (joined.done) {
          room = null;
          return;
        }
        send({ t: 'leave' });
        store(leftKey(joined.id), '1');
        leave(TEXT.youLeft, false);
      },
    }).then(() => {
      // Had the game not started (its files failed to load), the next state tries again.
      joined.starting = false;
    });
  }

  // The wish is sent while this connection has not carried it and its roll has not come.
  function sendWish() {
    const wish = room.wish;
    if (!wish || wish.sent || room.seat === null) return;
    if (send({ t: 'roll', game: wish.game, n: wish.n })) wish.sent = true;
  }

  // A wish is done once its roll (or a newer game) has come.
  function settleWish() {
    const wish = room.wish;
    if (wish && (wish.game !== room.game || room.dice.length >= wish.n)) {
      room.wish = null;
      pressDie(false);
    }
    sendWish();
  }

  function wished(joined, wish) {
    if (room !== joined || joined.done) return;
    if (wish === 'roll') {
      const friend = other(joined.seat) - 1;
      if (joined.left[friend]) return offerNewInvitation();
      if (joined.seat !== seatOnTurn()) return tell(TEXT.friendsTurn(friendName()));
      // One wish per roll: the server's answer plays it.
      const n = joined.dice.length + 1;
      if (joined.wish && joined.wish.game === joined.game && joined.wish.n === n) return;
      joined.wish = { game: joined.game, n, sent: false };
      pressDie(true);
      tell(TEXT.rolling);
      sendWish();
    } else if (wish === 'new') {
      if (joined.left.some(Boolean)) return offerNewInvitation();
      send({ t: 'new', game: joined.game });
    }
  }

  // The die button looks pressed from the tap until its roll comes, however slow the link.
  const pressedDie = document.createElement('div');
  pressedDie.className = 'die-pressed';
  pressedDie.hidden = true;
  Object.assign(pressedDie.style, {
    position: 'absolute', pointerEvents: 'none', background: 'rgba(0, 0, 0, 0.25)',
    boxShadow: 'inset 3px 3px 0 rgba(0, 0, 0, 0.6), inset -2px -2px 0 rgba(255, 255, 255, 0.5)',
    left: (100 * layout.dieButton.x / layout.width) + '%', top: (100 * layout.dieButton.y / layout.height) + '%',
    width: (100 * layout.dieButton.width / layout.width) + '%', height: (100 * layout.dieButton.height / layout.height) + '%',
  });

  function pressDie(on) {
    if (on && !pressedDie.isConnected) board.append(pressedDie);
    pressedDie.hidden = !on;
  }

  // Each player's own way back to their seat, in another browser or on another device: the
  // token rides in the fragment, which no server logs.
  const seatLink = document.createElement('div');
  seatLink.id = 'seat-link';
  seatLink.hidden = true;
  const seatLinkLabel = document.createElement('label');
  seatLinkLabel.htmlFor = 'seat-link-field';
  seatLinkLabel.textContent = 'Link zum Weiterspielen';
  const seatLinkField = document.createElement('input');
  seatLinkField.id = 'seat-link-field';
  seatLinkField.type = 'text';
  seatLinkField.readOnly = true;
  const seatLinkCopy = document.createElement('button');
  seatLinkCopy.type = 'button';
  seatLinkCopy.textContent = 'Link zum Weiterspielen kopieren';
  seatLink.append(seatLinkLabel, seatLinkField, seatLinkCopy);
  const reinviteButton = document.createElement('button');
  reinviteButton.type = 'button';
  reinviteButton.id = 'reinvite';
  reinviteButton.textContent = 'Neu einladen';
  reinviteButton.hidden = true;
  invitation.after(seatLink, reinviteButton);

  // Leaving an online game is asked first: the friend cannot go on without this player.
  const askDialog = document.createElement('dialog');
  askDialog.id = 'leave-online';
  askDialog.className = 'window';
  askDialog.setAttribute('aria-labelledby', 'leave-online-text');
  askDialog.innerHTML = '<form method="dialog"><p id="leave-online-text"></p>' +
    '<button type="submit" value="leave">Spiel verlassen</button> <button type="submit" value="stay" autofocus>Weiterspielen</button></form>';
  askDialog.querySelector('p').textContent = TEXT.askLeave;
  document.body.append(askDialog);
  let leaving = false;  // asked and confirmed: the way back goes through

  function playingOnline() {
    return room && !room.done && room.module && window.mox.running && !leaving;
  }

  function askToLeave(then) {
    if (askDialog.open) return;
    askDialog.returnValue = '';
    askDialog.addEventListener('close', () => {
      if (askDialog.returnValue === 'leave') then();
      else if (document.querySelector('#board canvas')) document.querySelector('#board canvas').focus();
    }, { once: true });
    askDialog.showModal();
  }

  // The game ends the way it always does ("Zurück zu den Namen"), once asked.
  function endGame() {
    leaving = true;
    $('back').click();
  }

  // Before keyboard.js and the game: a person's Escape and the way back are asked about.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !event.isTrusted || !playingOnline() || askDialog.open) return;
    if (!$('board').contains(event.target) && !$('panels').contains(event.target) && event.target !== document.body) return;
    event.preventDefault();
    event.stopPropagation();
    askToLeave(endGame);
  }, true);
  $('game-actions').addEventListener('click', (event) => {
    if (event.target.id !== 'back' || !playingOnline()) return;
    event.stopPropagation();
    askToLeave(endGame);
  }, true);

  document.addEventListener('moxgamestate', (event) => {
    game = event.detail;
    if (room && room.module) tellRoom();
  });
  document.addEventListener('moxdialog', () => {
    leaving = false;
    game = null;
    if (reinvite) {
      reinvite = false;
      createRoom();
    }
  });
  document.addEventListener('visibilitychange', () => {
    if (room && room.module) tellRoom();
  });

  function enter(id, ownName) {
    room = newRoom(id, ownName);
    playButton.disabled = true;
    // The room's game is started by the room: "Spiel starten" only joins as the friend.
    page.takeStart = () => {
      if (room && room.joining && room.seat === null && name2.value.trim().length > 0) send({ t: 'join', name: name2.value });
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
    if (!id && room === waiting) leave(TEXT.needsServer, true);
  }

  async function createRoom() {
    if (room || window.mox.running) return;
    if (name1.value.trim().length === 0) {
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

  // The room of the address; a seat's own link hands its token to this browser first, and
  // leaves the address without it.
  function roomOfAddress() {
    const match = /^#room=([0-9a-f]{32})(?:&seat=([0-9a-f]{32,128}))?$/.exec(location.hash);
    if (!match) return null;
    if (match[2]) {
      store(tokenKey(match[1]), match[2]);
      store(leftKey(match[1]), null);
      history.replaceState(null, '', '#room=' + match[1]);
    }
    return match[1];
  }

  async function copy(field, text) {
    field.select();
    try {
      await navigator.clipboard.writeText(field.value);
    } catch (error) {
      // Without the clipboard's permission the selected link is still there to copy by hand.
      document.execCommand('copy');
    }
    tell(text);
  }

  playButton.addEventListener('click', createRoom);
  copyButton.addEventListener('click', () => copy(linkField, TEXT.copied));
  seatLinkCopy.addEventListener('click', () => copy(seatLinkField, TEXT.seatCopied));
  // The inviter gives up waiting: the room is left, and its link stops working.
  leaveButton.addEventListener('click', () => {
    send({ t: 'leave' });
    leave(TEXT.youLeft, true);
  });
  // The friend has gone for good: this room ends here, and a new one starts from the dialog.
  reinviteButton.addEventListener('click', () => {
    if (!room) return;
    reinvite = true;
    send({ t: 'leave' });
    leave(TEXT.youLeft, true);
    if (window.mox.running) endGame();
    else document.dispatchEvent(new Event('moxdialog'));
  });
  shareButton.addEventListener('click', () => {
    navigator.share({ title: document.title, url: linkField.value }).catch(() => {});
  });
  // A phone's screen lock or a change of network leaves a dead connection behind: the browser's
  // word that it is offline drops it, and its return, or the page shown again, connects anew.
  window.addEventListener('offline', () => {
    if (room && room.socket) {
      const socket = room.socket;
      forgetSocket();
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
