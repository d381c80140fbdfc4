// Playing with a friend on another device: the room on the game's server, the invitation
// link, each player's own link to their seat, the friend's dialog, and the game fed with the
// server's rolls. The session (session.js) holds the game; the connection (connection.js)
// carries it; what is said is online_words.js's; this file ties them to the page's elements
// and to the player's acts. The page never chooses a roll and asks for one only when its own
// seat is on turn; the server checks again.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const Session = window.MoxSession;
  const Words = window.MoxOnlineWords;
  const TEXT = Words.TEXT;
  const seats = window.MoxSeats;
  const page = window.moxPage;
  const name1 = $('IDC_PLAYER1_NAME');
  const name2 = $('IDC_PLAYER2_NAME');
  const playButton = $('online-play');
  const invitation = $('invitation');
  const linkField = $('invitation-link');
  const shareButton = $('invitation-share');
  const leaveButton = $('invitation-leave');
  const takeBackButton = $('take-back');
  const reinviteButton = $('reinvite');
  const statusLine = $('online-status');
  const seatLink = $('seat-link');
  const seatLinkField = $('seat-link-field');

  const CLOSED_SEAT_TAKEN_ELSEWHERE = window.MoxFacts.closedSeatTakenElsewhere;
  const CLOSED_ROOM_REMOVED = window.MoxFacts.closedRoomRemoved;
  const STORE_RETRY_MS = 1000;

  let session = null;     // the room this page is in (or was in, when its seat moved on)
  let connection = null;
  let module = null;      // the game module playing the session's room
  let starting = false;   // its game is being started
  let afterDialog = null; // what to do once the game has ended and the dialog is back

  // What tests read: the room as this page knows it.
  window.mox.online = () => session && {
    id: session.id, seat: session.seat, game: session.game, dice: session.dice.slice(), phase: session.phase,
    connected: session.link === 'open', wish: session.wish && { ...session.wish }, done: !active(),
  };

  const active = () => !!session && session.phase !== 'moved' && session.phase !== 'done';

  function tell(text) {
    statusLine.textContent = text;
  }

  function linkOf(id, token) {
    return new URL('#room=' + id + (token ? '&seat=' + token : ''), location.href).href;
  }

  // Everything shown is drawn from the session: the status line, the title and the notice,
  // the buttons.
  function show() {
    const s = session;
    const inRoom = active();
    const words = s ? Words.status(s, Date.now()) : null;
    if (words !== null) tell(words);
    window.MoxTurnNotice.show(!!s && Words.yourTurn(s), TEXT.notice, TEXT.titleYourTurn);
    playButton.disabled = inRoom;
    if (inRoom) $('my-games').hidden = true;
    // A way out of a room before its game, whatever the connection does.
    leaveButton.hidden = !inRoom || !!module;
    reinviteButton.hidden = !inRoom || s.seat === null || !s.left[Session.other(s.seat) - 1];
    seatLink.hidden = !inRoom || s.seat === null;
    invitation.hidden = !inRoom || s.seat !== 1 || s.names[1] !== null;
    pressDie(inRoom && Session.wishPending(s) && s.link === 'open');
  }

  function send(message) {
    return !!connection && connection.send(message);
  }

  // Resume, create or join: asked again after the store could not answer.
  function askSeat(message) {
    session.asked = message;
    send(message);
  }

  function enter(id, ownName) {
    if (connection) connection.end();
    session = Session.create(id, seats.token(id), ownName);
    takeBackButton.hidden = true;
    // The room's game is started by the room: "Spiel starten" only joins as the friend, or
    // says why nothing starts yet.
    page.takeStart = takeStart;
    if (ownName !== null) name1.readOnly = true;
    const entered = session;
    connection = window.MoxConnection.open(id, {
      link(state) {
        if (session !== entered) return;
        entered.link = state;
        if (state === 'open') entered.wasOpen = true;
        show();
      },
      message(message) {
        if (session === entered) receive(message);
      },
      closed(code) {
        if (session !== entered) return true;
        // The seat went on elsewhere, or the room was removed: reconnecting would only take
        // the seat from the other page, or find nothing.
        if (code === CLOSED_SEAT_TAKEN_ELSEWHERE) return moved(), true;
        if (code === CLOSED_ROOM_REMOVED) return end(TEXT.removed), true;
        return false;
      },
      retrying(first) {
        // An invitation opened where the site has no server (a static host) never connects.
        if (session === entered && first && !entered.hello) checkServer(entered);
      },
    });
    show();
  }

  function takeStart() {
    if (!active()) return false;
    const s = session;
    if (s.phase === 'invited' && s.link === 'open') {
      if (s.seat === null && name2.value.trim().length > 0) askSeat({ t: 'join', name: name2.value });
    } else if (s.link !== 'open') {
      tell(TEXT.startWhileConnecting);
    } else if (s.seat !== null && s.names[1] === null) {
      tell(TEXT.startWhileWaiting);
    }
    return true;
  }

  // This page is done with the room, with these words; forget: the room or its seat is gone.
  function end(text, forget) {
    if (!session) return;
    const gone = session;
    gone.phase = 'done';
    gone.link = 'closed';
    if (connection) connection.end();
    connection = null;
    if (forget) seats.forget(gone.id);
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    release();
    show();
    tell(text);
    if (!window.mox.running) window.MoxMyGames.refresh();
  }

  // The dialog is the page's again: names free, "Online spielen" and "Spiel starten" work.
  function release() {
    name1.readOnly = false;
    page.takeStart = null;
    page.updateStart();
  }

  // The seat went on in another tab or on another device: this page stops, keeps the token
  // (the seat is still this player's), and offers the seat back where this browser holds it.
  function moved() {
    const s = session;
    if (!active()) return;
    s.phase = 'moved';
    s.link = 'closed';
    if (connection) connection.end();
    connection = null;
    release();
    show();
    offerTakeBack();
  }

  // "Hier weiterspielen" only where another tab of this browser took the seat: the store holds
  // a token newer than this page's. Another tab's write may reach this one after its close.
  function offerTakeBack() {
    const s = session;
    const id = s.id;
    const stored = seats.token(id);
    const here = stored !== null && (stored !== s.token || (s.takenAt > 0 && seats.takenAt(id) > s.takenAt));
    takeBackButton.hidden = !here;
    tell(here ? TEXT.movedHere : TEXT.moved);
  }
  window.addEventListener('storage', () => {
    if (session && session.phase === 'moved') offerTakeBack();
  });

  function receive(message) {
    const s = session;
    const now = Date.now();
    switch (message.t) {
      case 'hello':
        if (Session.hello(s, message, now)) hello(s);
        break;
      case 'seat':
        if (Session.seated(s, message, now)) {
          seats.keep(s.id, s.seat, s.token, now);
          seatLinkField.value = linkOf(s.id, s.token);
          if (s.seat === 1) showInvitation();
        }
        break;
      case 'state':
        if (Session.state(s, message, now)) roomState(s);
        break;
      case 'rolled': {
        const result = Session.rolled(s, message);
        if (result === 'gap') return connection.reconnect();
        if (result === 'played') feed();
        break;
      }
      case 'new':
        if (Session.newGame(s, message)) feed();
        break;
      case 'presence':
        Session.presence(s, message, now);
        break;
      case 'error':
        return refused(message.code);
      default:
        return;
    }
    if (session === s && active()) {
      if (Session.settleWish(s)) pressDie(false);
      sendWish();
      show();
    }
  }

  function hello(s) {
    const names = s.hello.names;
    if (s.token) {
      askSeat({ t: 'resume', token: s.token });
    } else if (s.ownName !== null) {
      askSeat({ t: 'create', name: s.ownName });
    } else if (names[0] === null) {
      end(seats.hasLeft(s.id) ? TEXT.left : TEXT.unknown, true);
    } else if (s.full) {
      end(Words.closedRoom(s.hello), false);
    } else {
      inviteFriend(s, names[0]);
    }
  }

  // The friend's dialog: the inviter's name as it stands in the room, not to be changed.
  function inviteFriend(s, inviter) {
    if (s.phase !== 'invited') name2.value = '';
    s.phase = 'invited';
    name1.value = inviter;
    name1.readOnly = true;
    page.updateStart();
    name2.focus();
  }

  function showInvitation() {
    linkField.value = linkOf(session.id);
    shareButton.hidden = typeof navigator.share !== 'function';
  }

  function roomState(s) {
    // The names as the room made them, which the game shows and the dialog keeps afterwards.
    if (s.names[0] !== null) name1.value = s.names[0];
    if (s.names[1] !== null) name2.value = s.names[1];
    if (s.names[0] !== null && s.names[1] !== null) {
      if (!module && !starting) startGame(s);
      else feed();
    } else if (s.seat === 1) {
      showInvitation();
    }
  }

  // The game module is told what the room did since it last heard.
  function feed() {
    if (module && session.fed) window.MoxRoomGame.play(module, Session.catchUp(session));
  }

  function startGame(s) {
    starting = true;
    page.runGame(s.names[0], s.names[1], {
      // Right before main runs: the game is the room's, and what the room has played so far is
      // placed at once. Says whether it placed anything.
      prepare(started) {
        module = started;
        const dice = Session.begin(s);
        window.MoxRoomGame.begin(started, [s.names[0], s.names[1]], dice, (wish) => wished(s, wish));
        return dice.length > 0;
      },
      // Escape or the way back (asked first), the winner's "Beenden" (asked first too): this
      // player leaves the room for good. A page whose seat went on elsewhere only stops.
      ended() {
        module = null;
        Session.showBoard(s, null);
        pressDie(false);
        if (session !== s || !active()) return;
        leaveRoom(TEXT.youLeft, false);
      },
    }).then(() => {
      // Had the game not started (its files failed to load), the next state tries again.
      starting = false;
    });
  }

  // The player leaves on purpose: the friend is told, and the token is kept (the link opened
  // again is told "you left") unless the room never had a game (forget).
  function leaveRoom(text, forget) {
    const s = session;
    if (s.seat !== null) {
      send({ t: 'leave' });
      seats.markLeft(s.id);
    }
    end(text, forget);
  }

  // The wish is sent while this connection has not carried it and its roll has not come.
  function sendWish() {
    const wish = session.wish;
    if (!wish || wish.sent || session.seat === null) return;
    if (send({ t: 'roll', game: wish.game, n: wish.n })) wish.sent = true;
  }

  function wished(s, wish) {
    if (session !== s || !active()) return;
    if (wish === 'roll') {
      const answer = Session.wishRoll(s);
      if (answer === 'left') return show();
      if (answer === 'notYours' && s.link === 'open') return tell(TEXT.friendsTurn(Session.friendName(s)));
      if (answer === 'wished') {
        sendWish();
        window.MoxTurnNotice.ask();
      }
      show();
    } else if (wish === 'new') {
      if (s.left.some(Boolean)) return show();
      send({ t: 'new', game: s.game });
    }
  }

  function refused(code) {
    const s = session;
    switch (code) {
      case 'full':
        return end(TEXT.full, false);
      case 'left':
        return end(TEXT.left, false);
      case 'moved':
        return moved();
      case 'unknown': {
        // A token the room no longer knows: the friend may join anew. Else the room is gone
        // (its inviter stopped waiting, or the server dropped it).
        const staleToken = s.token !== null;
        const wasLeft = seats.hasLeft(s.id);
        seats.forget(s.id);
        s.token = null;
        if (!staleToken || s.seat !== null || !s.hello || s.hello.names[0] === null) {
          return end(wasLeft ? TEXT.left : TEXT.unknown, true);
        }
        return hello(s);
      }
      case 'busy':
        // No room was made (the server's or this address's bound of rooms): try again later.
        return end(TEXT.busy, false);
      case 'rate':
        if (s.seat === null && !s.token) return end(TEXT.busy, false);
        return tell(TEXT.refused);
      case 'store':
        // Nothing changed and nothing is lost: the same wish goes again shortly.
        tell(TEXT.store);
        return setTimeout(() => {
          if (session !== s || !active()) return;
          if (s.seat === null && s.asked) send(s.asked);
          if (s.wish) s.wish.sent = false;
          sendWish();
        }, STORE_RETRY_MS);
      case 'turn':
      case 'stale':
        // Someone else's roll was quicker, or the game has just been won: nothing to say.
        s.wish = null;
        return show();
      default:
        return tell(TEXT.refused);
    }
  }

  // The die button looks pressed from the tap until its roll comes, however slow the link.
  const pressedDie = document.createElement('div');
  pressedDie.className = 'die-pressed';
  pressedDie.hidden = true;

  function pressDie(on) {
    if (on && !pressedDie.isConnected) $('board').append(pressedDie);
    pressedDie.hidden = !on;
  }

  // Leaving an online game is asked first (leave_asked.js): the friend cannot go on without
  // this player.
  const asked = window.MoxLeaveAsked.watch({
    playing: () => active() && !!module && window.mox.running,
    won: () => !!session && !!session.board && !!session.board.winner,
  });

  document.addEventListener('moxgamestate', (event) => {
    if (!session || !module) return;
    Session.showBoard(session, event.detail);
    show();
  });
  document.addEventListener('moxdialog', () => {
    const then = afterDialog;
    afterDialog = null;
    if (then) then();
  });
  document.addEventListener('visibilitychange', () => {
    if (session) show();
  });

  // A fresh room's id from the server; null where the site has no server (a static host
  // answers 404, or with a page of its own); throws when nothing answers.
  async function freshRoomId() {
    const response = await fetch(new URL('api/room', location.href), { cache: 'no-store' });
    const answer = response.ok && (response.headers.get('content-type') || '').includes('json') ? await response.json() : null;
    return answer && typeof answer.room === 'string' && seats.ROOM_ID.test(answer.room) ? answer.room : null;
  }

  async function checkServer(waiting) {
    let id;
    try {
      id = await freshRoomId();
    } catch (error) {
      return;  // nothing answers: the reconnects go on
    }
    if (!id && session === waiting) end(TEXT.needsServer, true);
  }

  // ownName: the name this player plays under, player 1 of the new room.
  async function createRoom(ownName) {
    if (active() || window.mox.running) return;
    if (ownName.trim().length === 0) {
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
    enter(id, ownName);
  }

  // Runs once the game (if any) has ended and the dialog is back.
  function whenDialog(then) {
    if (window.mox.running) {
      afterDialog = then;
      asked.endGame();
    } else {
      then();
    }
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

  playButton.addEventListener('click', () => createRoom(name1.value));
  $('invitation-copy').addEventListener('click', () => copy(linkField, TEXT.copied));
  $('seat-link-copy').addEventListener('click', () => copy(seatLinkField, TEXT.seatCopied));
  // The player gives up waiting (for the friend, or for the server): the room is left, and
  // its link stops working; the dialog plays at one screen.
  leaveButton.addEventListener('click', () => {
    if (!active()) return;
    leaveRoom(TEXT.youLeft, true);
    name2.readOnly = false;
  });
  // The friend has gone for good: this room ends here, and a new one starts from the dialog,
  // with this player's own name as player 1.
  reinviteButton.addEventListener('click', () => {
    if (!active() || session.seat === null) return;
    const own = session.names[session.seat - 1] || '';
    leaveRoom(TEXT.youLeft, true);
    whenDialog(() => {
      name1.value = own;
      name2.value = '';
      page.updateStart();
      createRoom(own);
    });
  });
  // The seat that went on in another tab of this browser, taken back here.
  takeBackButton.addEventListener('click', () => {
    if (!session || session.phase !== 'moved') return;
    const id = session.id;
    takeBackButton.hidden = true;
    whenDialog(() => {
      history.replaceState(null, '', '#room=' + id);
      enter(id, null);
    });
  });
  $('invitation-share').addEventListener('click', () => {
    navigator.share({ title: document.title, url: linkField.value }).catch(() => {});
  });

  function roomOfAddress() {
    const match = /^#room=([0-9a-f]{32})$/.exec(location.hash);
    return match ? match[1] : null;
  }

  // A link opened while the page is open ("Meine Spiele" opens its games so too).
  window.addEventListener('hashchange', () => {
    seats.takeSeatLink(location, history);
    const id = roomOfAddress();
    if (id && !active() && !window.mox.running) enter(id, null);
  });

  window.moxOnline = { enter, active };
  const invited = roomOfAddress();
  if (invited) enter(invited, null);
})();
