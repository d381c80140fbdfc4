// A room's WebSocket, kept open: opened on the room's address, watched by the heartbeat
// (heartbeat.js), opened again after a drop with a growing pause, dropped when the browser
// says it is offline and renewed when it is back or the tab wakes after a long sleep. What
// arrives is handed on as bounded, parsed JSON; what it means is online.js's.
'use strict';

(function () {
  const LARGEST_MESSAGE = 64 * 1024;  // a room's state with every roll fits many times over
  const RECONNECT_MS = [250, 500, 1000, 2000, 4000, 8000];
  const LONG_HIDDEN_MS = 30000;

  function socketUrl(id) {
    const url = new URL('ws?room=' + id, location.href);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    url.hash = '';
    return url.href;
  }

  function parse(data) {
    if (typeof data !== 'string' || data.length > LARGEST_MESSAGE) return null;
    try {
      const message = JSON.parse(data);
      return message && typeof message === 'object' ? message : null;
    } catch (error) {
      return null;
    }
  }

  // on: { link(state) with 'connecting' | 'open' | 'down' | 'offline'; message(object);
  //       closed(code): true when the server's close means not to come back; retrying(first) }
  function open(id, on) {
    let socket = null;
    let heartbeat = null;
    let timer = null;
    let attempts = 0;
    let ended = false;
    let hiddenSince = null;

    function connect() {
      if (ended || socket) return;
      clearTimeout(timer);
      timer = null;
      if (!navigator.onLine) return on.link('offline');
      on.link('connecting');
      const current = new WebSocket(socketUrl(id));
      socket = current;
      current.addEventListener('open', () => {
        if (socket !== current) return;
        heartbeat = window.MoxHeartbeat.watch(current, () => dropped(current));
        on.link('open');
      });
      current.addEventListener('message', (event) => {
        if (socket !== current) return;
        if (heartbeat) heartbeat.heard();
        attempts = 0;
        const message = parse(event.data);
        if (message) on.message(message);
      });
      current.addEventListener('close', (event) => {
        if (socket !== current) return;
        forget();
        if (ended) return;
        if (on.closed(event.code)) return end();
        retry();
      });
    }

    function forget() {
      if (heartbeat) heartbeat.stop();
      heartbeat = null;
      const old = socket;
      socket = null;
      return old;
    }

    function retry() {
      on.link(navigator.onLine ? 'down' : 'offline');
      on.retrying(attempts === 0);
      clearTimeout(timer);
      const wait = RECONNECT_MS[Math.min(attempts++, RECONNECT_MS.length - 1)];
      timer = setTimeout(connect, wait * (0.75 + Math.random() / 2));
    }

    // The heartbeat heard nothing: the connection is dead though the browser thinks it open.
    function dropped(dead) {
      if (socket !== dead) return;
      forget();
      dead.close();
      attempts = 0;
      retry();
    }

    // Drops the connection and connects afresh at once: the server sends the room as it stands.
    function reconnect() {
      if (ended) return;
      const old = forget();
      if (old) old.close();
      attempts = 0;
      connect();
    }

    function end() {
      ended = true;
      clearTimeout(timer);
      const old = forget();
      if (old) old.close();
      window.removeEventListener('offline', offline);
      window.removeEventListener('online', reconnect);
      document.removeEventListener('visibilitychange', visibility);
    }

    // A phone's screen lock or a change of network leaves a dead connection behind: the
    // browser's word that it is offline drops it; its return connects anew.
    function offline() {
      const old = forget();
      if (old) old.close();
      on.link('offline');
    }

    // A connection that slept through a long hidden while may be dead without a word.
    function visibility() {
      if (document.visibilityState === 'hidden') {
        hiddenSince = performance.now();
        return;
      }
      const asleep = hiddenSince !== null && performance.now() - hiddenSince > LONG_HIDDEN_MS;
      hiddenSince = null;
      if (!socket || asleep) reconnect();
    }

    window.addEventListener('offline', offline);
    window.addEventListener('online', reconnect);
    document.addEventListener('visibilitychange', visibility);
    connect();

    return {
      send(message) {
        if (!socket || socket.readyState !== WebSocket.OPEN) return false;
        socket.send(JSON.stringify(message));
        return true;
      },
      get open() {
        return !!socket && socket.readyState === WebSocket.OPEN;
      },
      reconnect,
      end,
    };
  }

  // A room's summary for "Meine Spiele": its hello, read and closed at once, no seat taken.
  // Resolves with the hello, { closed: code } when the server closed first, or null when
  // nothing answered within the wait.
  function peek(id, waitMs) {
    return new Promise((resolve) => {
      let socket;
      try {
        socket = new WebSocket(socketUrl(id));
      } catch (error) {
        return resolve(null);
      }
      const timer = setTimeout(() => done(null), waitMs);
      function done(result) {
        clearTimeout(timer);
        socket.onmessage = socket.onclose = null;
        if (socket.readyState <= WebSocket.OPEN) socket.close();
        resolve(result);
      }
      socket.onmessage = (event) => {
        const message = parse(event.data);
        if (message && message.t === 'hello') done(message);
      };
      socket.onclose = (event) => done(event.code === 1006 ? null : { closed: event.code });
    });
  }

  window.MoxConnection = { open, peek };
})();
