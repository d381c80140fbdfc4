// The board by keys, as the mouse plays it: Space or Enter on the board is a click in the
// middle of the die button, the winner's two buttons get keyboard stand-ins over their drawn
// places, Tab leaves the board, and Escape goes to the game as before. The places come from
// game/board_layout.h through the page (emit_site.py), so a key hits what a click hits.
'use strict';

(function () {
  const board = document.getElementById('board');
  const layout = JSON.parse(document.getElementById('board-layout').textContent);
  // Over the winner's two drawn buttons; the pointer passes through them to the board.
  const newGameKey = boardKey('Neues Spiel');
  const quitKey = boardKey('Beenden');
  const ESCAPE = 27;

  function boardKey(label) {
    const key = document.createElement('button');
    key.type = 'button';
    key.className = 'board-key';
    key.textContent = label;
    key.hidden = true;
    return key;
  }

  function canvas() {
    return board.querySelector('canvas');
  }

  // A left click in the middle of a board area, in the page's coordinates at the board's
  // current size, as the emulation reads a click.
  function clickAt(area) {
    const target = canvas();
    if (!target) return;
    const box = target.getBoundingClientRect();
    const point = {
      clientX: box.left + (area.x + area.width / 2) * box.width / layout.width,
      clientY: box.top + (area.y + area.height / 2) * box.height / layout.height,
      button: 0, bubbles: true, cancelable: true, view: window,
    };
    target.dispatchEvent(new MouseEvent('mousedown', point));
    target.dispatchEvent(new MouseEvent('mouseup', point));
  }

  // The emulation reads a key by its legacy code, which a constructed event lacks.
  function pressEscape(target) {
    for (const type of ['keydown', 'keyup']) {
      const event = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: ESCAPE });
      Object.defineProperty(event, 'which', { value: ESCAPE });
      target.dispatchEvent(event);
    }
  }

  // Taken before the emulation, which keeps every key (Tab too) for the game.
  board.addEventListener('keydown', (event) => {
    if (event.target.tagName !== 'CANVAS') {
      if (event.key === 'Escape' && canvas()) pressEscape(canvas());
      return;
    }
    if (event.key === 'Tab') {
      event.stopPropagation();
    } else if (event.key === ' ' || event.key === 'Enter') {
      event.stopPropagation();
      event.preventDefault();
      if (!event.repeat) clickAt(layout.dieButton);
    }
  }, true);

  function place(key, area) {
    Object.assign(key.style, {
      left: (100 * area.x / layout.width) + '%', top: (100 * area.y / layout.height) + '%',
      width: (100 * area.width / layout.width) + '%', height: (100 * area.height / layout.height) + '%',
    });
  }
  place(newGameKey, layout.newGameButton);
  place(quitKey, layout.quitButton);
  newGameKey.addEventListener('click', () => {
    clickAt(layout.newGameButton);
    if (canvas()) canvas().focus();
  });
  quitKey.addEventListener('click', () => clickAt(layout.quitButton));

  document.addEventListener('moxgamestate', (event) => {
    const won = event.detail.winner !== 0;
    const keyboardOnBoard = document.activeElement === canvas();
    // Each game starts on a board of its canvas alone.
    if (won && !newGameKey.isConnected) board.append(newGameKey, quitKey);
    newGameKey.hidden = quitKey.hidden = !won;
    if (won && keyboardOnBoard) newGameKey.focus();
  });

  // Escape ends the game from the panels beside the board too, where Tab may have led.
  document.getElementById('panels').addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && canvas()) pressEscape(canvas());
  });

  // The way back to the names during a game: Escape, as often as a running roll drops it,
  // until the game has ended.
  document.getElementById('back').addEventListener('click', () => {
    const target = canvas();
    if (!target) return;
    pressEscape(target);
    const again = setInterval(() => {
      if (target.isConnected) pressEscape(target);
      else clearInterval(again);
    }, 250);
  });

  window.MoxKeyboard = { clickAt };
})();
