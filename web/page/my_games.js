// "Meine Spiele" on the dialog's side: the online games this browser holds a seat in, each
// with the friend's name, whose turn it is and how long ago the last roll was, from the
// room's hello (read without taking the seat). A tap continues the game; one that was left,
// is gone or was removed can be taken off the list. Served without the game's server nothing
// answers, and the list stays hidden.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const seats = window.MoxSeats;
  const Session = window.MoxSession;
  const ago = window.MoxOnlineWords.ago;
  const panel = $('my-games');
  const list = $('my-games-list');
  const MOST_LISTED = 20;
  const PEEK_MS = 4000;
  const CLOSED_ROOM_REMOVED = window.MoxFacts.closedRoomRemoved;

  // What one game's line says, and whether it can only be taken off the list.
  function describe(id, answer) {
    const seat = seats.seat(id);
    if (answer.closed === CLOSED_ROOM_REMOVED) return { text: 'Dieses Spiel gibt es nicht mehr.', over: true };
    if (answer.closed) return { text: 'Der Server antwortet gerade nicht.', over: false };
    const names = answer.names;
    if (names[0] === null) return { text: 'Dieses Spiel gibt es nicht mehr.', over: true };
    const friendSeat = seat ? Session.other(seat) : null;
    const friend = friendSeat ? names[friendSeat - 1] : null;
    const against = friendSeat === null ? `${names[0]} gegen ${names[1] || '…'}`
                  : friend === null ? 'Einladung: noch ohne Freund' : `Gegen ${friend}`;
    const left = Array.isArray(answer.left) ? answer.left : [false, false];
    if (seats.hasLeft(id) || (seat && left[seat - 1])) return { text: against + ' · Du hast es verlassen.', over: true };
    if (friendSeat && left[friendSeat - 1]) return { text: `${against} · ${friend} hat es verlassen.`, over: true };
    const parts = [against];
    if (answer.turn === seat && seat) parts.push('Du bist am Zug');
    else if (answer.turn === friendSeat && friend) parts.push(`${friend} ist am Zug`);
    if (Number.isInteger(answer.now) && Number.isInteger(answer.last)) {
      parts.push('letzter Wurf ' + ago(Math.max(0, answer.now - answer.last)));
    }
    return { text: parts.join(' · '), over: false };
  }

  function entry(id, answer) {
    const { text, over } = describe(id, answer);
    const item = document.createElement('li');
    const open = document.createElement('button');
    open.type = 'button';
    open.className = 'my-game';
    open.textContent = text;
    open.addEventListener('click', () => {
      location.hash = '#room=' + id;
    });
    item.append(open);
    if (over) {
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.className = 'my-game-remove';
      remove.textContent = 'Entfernen';
      remove.setAttribute('aria-label', 'Von der Liste nehmen: ' + text);
      remove.addEventListener('click', () => {
        seats.forget(id);
        item.remove();
        panel.hidden = list.children.length === 0;
      });
      item.append(remove);
    }
    return item;
  }

  let asking = 0;
  async function refresh() {
    const round = ++asking;
    const busy = () => round !== asking || window.mox.running || window.moxOnline.active();
    if (busy()) return;
    const ids = seats.rooms().slice(0, MOST_LISTED);
    const answers = await Promise.all(ids.map((id) => window.MoxConnection.peek(id, PEEK_MS)));
    if (busy()) return;
    // Nothing answered: no server here (a static host), or none reachable now.
    const items = ids.map((id, i) => answers[i] && entry(id, answers[i])).filter(Boolean);
    list.replaceChildren(...items);
    panel.hidden = items.length === 0;
  }

  document.addEventListener('moxdialog', refresh);
  window.addEventListener('hashchange', () => {
    panel.hidden = true;
    asking++;
  });
  window.MoxMyGames = { refresh };
  refresh();
})();
