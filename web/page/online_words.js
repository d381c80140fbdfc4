// What the online panel says, in one table, and the status line as a function of the session
// (session.js): who is on turn, whether the friend is there, away for days or gone, and what
// the connection is doing. Never "am Zug" while this page is not connected.
'use strict';

(function (root) {
  const Session = root.MoxSession;

  const TEXT = {
    needsName: 'Trag zuerst bei „Name - Spieler 1:“ deinen Namen ein.',
    needsServer: 'Online spielen geht nur, wenn die Seite vom Server des Spiels kommt. Diese Seite kommt ' +
                 'von einem anderen Webserver; zu zweit an einem Bildschirm spielen geht wie immer.',
    unreachable: 'Der Server des Spiels ist gerade nicht erreichbar. Versuch es gleich noch einmal.',
    connecting: 'Verbinde mit dem Server …',
    waiting: 'Warte auf deinen Freund … Schick ihm den Einladungslink.',
    invited: (who) => `${who} lädt dich zum Spiel ein. Trag bei „Name - Spieler 2:“ deinen Namen ein und ` +
                      'klick auf „Spiel starten“.',
    startWhileWaiting: 'Das Spiel beginnt, sobald dein Freund über den Einladungslink kommt. Zu zweit an ' +
                       'diesem Bildschirm spielen: erst „Nicht mehr warten“ klicken.',
    startWhileConnecting: 'Noch keine Verbindung zum Spiel. Es beginnt, sobald der Server erreichbar ist; ' +
                          'mit „Nicht mehr warten“ spielst du stattdessen zu zweit an diesem Bildschirm.',
    yourTurn: 'Du bist am Zug.',
    friendsTurn: (friend) => `${friend} ist am Zug.`,
    friendHere: (friend) => `${friend} ist verbunden.`,
    friendAway: (friend) => `${friend} ist gerade nicht verbunden. Das Spiel geht weiter, sobald ${friend} zurück ist.`,
    friendNotHere: (friend) => `${friend} ist gerade nicht verbunden.`,
    friendLastSeen: (friend, ago) => `${friend} war zuletzt ${ago} da.`,
    friendsTurnAway: (friend, where) => `${friend} ist am Zug. ${where} Das Spiel geht weiter, sobald ${friend} zurück ist.`,
    friendLeft: (friend) => `${friend} hat das Spiel verlassen. Mit „Neu einladen“ fängst du ein neues Spiel an.`,
    roomLeft: (who) => `In diesem Spiel hat ${who} aufgehört; es geht nicht weiter. Mit „Online spielen“ fängst du ein neues an.`,
    youWon: 'Du hast gewonnen!',
    friendWon: (friend) => `${friend} hat gewonnen.`,
    rolling: 'Würfel wird geworfen …',
    titleYourTurn: 'Du bist am Zug – ',
    reconnecting: 'Die Verbindung zum Server ist unterbrochen. Verbinde neu …',
    offline: 'Dieses Gerät ist offline. Sobald es wieder online ist, geht das Spiel weiter.',
    full: 'Dieses Spiel ist schon voll: Zwei spielen darin bereits.',
    unknown: 'Dieses Spiel gibt es nicht (mehr). Mit „Online spielen“ fängst du ein neues an.',
    removed: 'Dieses Spiel gibt es nicht mehr: Der Server hat es nach langer Zeit ohne Wurf entfernt. ' +
             'Mit „Online spielen“ fängst du ein neues an.',
    store: 'Der Server konnte den Zug gerade nicht speichern; nichts ist verloren. Er wird noch einmal versucht.',
    busy: 'Der Server ist gerade voll. Bitte später noch einmal versuchen.',
    refused: 'Der Server hat die Nachricht abgelehnt.',
    youLeft: 'Du hast das Online-Spiel verlassen.',
    left: 'Du hast dieses Spiel verlassen; es geht ohne dich nicht weiter. Mit „Online spielen“ fängst du ein neues an.',
    askLeave: 'Spiel verlassen? Dein Freund kann dann nicht weiterspielen.',
    moved: 'Dieses Spiel geht in einem anderen Fenster oder auf einem anderen Gerät weiter. Hier bleibt es stehen.',
    movedHere: 'Dieses Spiel geht in einem anderen Fenster dieses Browsers weiter. Hier bleibt es stehen; ' +
               'mit „Hier weiterspielen“ holst du es zurück.',
    copied: 'Der Einladungslink ist kopiert. Schick ihn deinem Freund.',
    seatCopied: 'Dein Link zum Weiterspielen ist kopiert. Er ist nur für deine eigenen Geräte: Wer ihn öffnet, ' +
                'spielt an deinem Platz.',
    notice: 'Du bist am Zug – MOX ~ Das Tolomax',
  };

  // How long ago, in words: "vor 5 Minuten", "vor einer Stunde", "vor 2 Tagen".
  function ago(seconds) {
    const units = [[86400, 'einem Tag', 'Tagen'], [3600, 'einer Stunde', 'Stunden'], [60, 'einer Minute', 'Minuten']];
    for (const [size, one, many] of units) {
      const count = Math.floor(seconds / size);
      if (count >= 1) return 'vor ' + (count === 1 ? one : count + ' ' + many);
    }
    return 'gerade eben';
  }

  // A friend gone for this long is named as away for days, not as a connection problem.
  const LONG_AWAY_S = 3600;

  function whereFriend(s, nowMs) {
    const away = Session.friendAwayFor(s, nowMs);
    const friend = Session.friendName(s);
    return away !== null && away >= LONG_AWAY_S ? TEXT.friendLastSeen(friend, ago(away)) : TEXT.friendNotHere(friend);
  }

  // The status line for a session that has a seat or is being invited; null once it has
  // ended (its own words stay).
  function status(s, nowMs) {
    if (s.phase === 'moved' || s.phase === 'done') return null;
    if (s.link === 'offline') return TEXT.offline;
    if (s.link !== 'open') return s.wasOpen ? TEXT.reconnecting : TEXT.connecting;
    if (s.phase === 'invited') return TEXT.invited(s.names[0]);
    if (s.seat === null) return TEXT.connecting;
    const friendSeat = Session.other(s.seat);
    const friend = Session.friendName(s);
    const here = s.present[friendSeat - 1];
    if (s.left[friendSeat - 1]) return TEXT.friendLeft(friend);
    if (s.names[1] === null) return TEXT.waiting;
    if (!s.board) return here ? TEXT.friendHere(friend) : TEXT.friendAway(friend);
    if (s.board.winner) return s.board.winner === s.seat ? TEXT.youWon : TEXT.friendWon(friend);
    if (Session.wishPending(s)) return TEXT.rolling;
    if (Session.turn(s) === s.seat) {
      if (s.board.rolling) return TEXT.rolling;
      return here ? TEXT.yourTurn : TEXT.yourTurn + ' ' + whereFriend(s, nowMs);
    }
    if (!here) return TEXT.friendsTurnAway(friend, whereFriend(s, nowMs));
    // A friend back after being away is named once, before whose turn it is.
    return (s.friendBack ? TEXT.friendHere(friend) + ' ' : '') + TEXT.friendsTurn(friend);
  }

  // Whether the player should be told it is their turn (the title, the system notice).
  function yourTurn(s) {
    return s.phase === 'seated' && s.link === 'open' && !!s.board && !s.board.winner && !s.board.rolling &&
           !s.left.some(Boolean) && Session.turn(s) === s.seat && !Session.wishPending(s);
  }

  // Why a room cannot be entered, from the hello of a room this page holds no seat in.
  function closedRoom(hello) {
    if (Array.isArray(hello.left)) {
      const gone = hello.left.findIndex(Boolean);
      if (gone >= 0) return TEXT.roomLeft((hello.names[gone] && hello.names[gone].trim()) || 'ein Spieler');
    }
    return TEXT.full;
  }

  root.MoxOnlineWords = { TEXT, ago, status, yourTurn, closedRoom, LONG_AWAY_S };
})(typeof window !== 'undefined' ? window : globalThis);
