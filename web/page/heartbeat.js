// A connection that dies without a word (a phone changing networks, a router dropping its
// state) stays "open" in the browser for minutes. The page asks the server every few seconds
// and takes a silence as the end: connection.js then connects afresh.
'use strict';

window.MoxHeartbeat = {
  PING_MS: 3000,
  SILENCE_MS: 8000,
  // Watches an open socket: pings it, and calls dead() once nothing came for SILENCE_MS.
  // Returns heard(), for every message that arrives, and stop().
  watch(socket, dead) {
    let heardAt = performance.now();
    let pingedAt = heardAt;
    const timer = setInterval(() => {
      const now = performance.now();
      if (now - heardAt > this.SILENCE_MS) {
        clearInterval(timer);
        dead();
      } else if (now - pingedAt >= this.PING_MS && socket.readyState === WebSocket.OPEN) {
        pingedAt = now;
        socket.send('{"t":"ping"}');
      }
    }, 1000);
    return {
      heard() { heardAt = performance.now(); },
      stop() { clearInterval(timer); },
    };
  },
};
