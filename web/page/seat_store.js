// The online seats this browser holds, kept in localStorage by room: the seat's token (the
// server's newest), its number, when a tab of this browser last took it, and a player's own
// leaving. Loaded in the page's head, before anything else: a seat's own link
// (#room=ID&seat=TOKEN) is taken into the store and out of the address before the page is
// drawn, so the token never stays in the address bar or in the tab's history.
'use strict';

(function (root) {
  const ROOM_ID = /^[0-9a-f]{32}$/;
  const TOKEN = /^[0-9a-f]{32,128}$/;
  const SEAT_LINK = /^#room=([0-9a-f]{32})&seat=([0-9a-f]{32,128})$/;
  const TOKEN_KEY = 'mox-room-';
  const key = {
    token: (id) => TOKEN_KEY + id,
    seat: (id) => 'mox-seat-' + id,
    taken: (id) => 'mox-taken-' + id,
    left: (id) => 'mox-left-' + id,
  };

  // storage: localStorage, or a stand-in with the same four methods (tests).
  function seats(storage) {
    function get(name) {
      try {
        return storage.getItem(name);
      } catch (error) {
        return null;
      }
    }
    function set(name, value) {
      try {
        if (value === null) storage.removeItem(name);
        else storage.setItem(name, value);
      } catch (error) {
        // Without storage a seat lasts as long as the page; a reload cannot take it back.
      }
    }
    const api = {
      token(id) {
        const token = get(key.token(id));
        return token && TOKEN.test(token) ? token : null;
      },
      seat(id) {
        const seat = Number(get(key.seat(id)));
        return seat === 1 || seat === 2 ? seat : null;
      },
      // When a tab of this browser last took the seat (ms), for a tab whose seat moved to tell
      // whether it moved within this browser.
      takenAt(id) {
        return Number(get(key.taken(id))) || 0;
      },
      hasLeft(id) {
        return get(key.left(id)) !== null;
      },
      // A seat granted (or its token renewed): stored at once, before anything is shown.
      keep(id, seat, token, at) {
        set(key.token(id), token);
        if (seat) set(key.seat(id), String(seat));
        set(key.taken(id), String(at));
        set(key.left(id), null);
      },
      // The player left on purpose; the token stays, so that the link opened again is told so.
      markLeft(id) {
        set(key.left(id), '1');
      },
      forget(id) {
        for (const name of Object.values(key)) set(name(id), null);
      },
      // Every room this browser holds a token for.
      rooms() {
        const ids = [];
        try {
          for (let i = 0; i < storage.length; i++) {
            const name = storage.key(i);
            if (name && name.startsWith(TOKEN_KEY) && ROOM_ID.test(name.slice(TOKEN_KEY.length))) {
              ids.push(name.slice(TOKEN_KEY.length));
            }
          }
        } catch (error) {
          return [];
        }
        return ids.filter((id) => api.token(id) !== null);
      },
      // A seat link in the address: its token is this browser's now, and the address keeps
      // only the room. Returns the room's id, or null.
      takeSeatLink(location, history) {
        const match = SEAT_LINK.exec(location.hash);
        if (!match) return null;
        api.keep(match[1], null, match[2], Date.now());
        history.replaceState(history.state, '', '#room=' + match[1]);
        return match[1];
      },
    };
    return api;
  }

  let store = null;
  try {
    store = seats(root.localStorage);
  } catch (error) {
    store = seats({ getItem: () => null, setItem() {}, removeItem() {}, key: () => null, length: 0 });
  }
  root.MoxSeats = Object.assign(store, { of: seats, ROOM_ID, TOKEN });
  if (root.location && root.history) store.takeSeatLink(root.location, root.history);
})(typeof window !== 'undefined' ? window : globalThis);
