// A finger's reach on a board drawn small: on a touch screen, a tap near the die button or,
// after a win, near "Neues Spiel" or "Beenden" is taken by an area around the drawn button of
// at least 44 × 44 CSS pixels (the button itself included), and handed to the game as a tap in
// the button's middle, before the emulation sees it. The drawn pixels stay as they are; mouse clicks keep the desktop's
// exact edges.
'use strict';

(function () {
  const board = document.getElementById('board');
  const layout = JSON.parse(document.getElementById('board-layout').textContent);
  const FINGER = 44;
  let won = false;

  document.addEventListener('moxgamestate', (event) => { won = event.detail.winner !== 0; });

  // The buttons that take a tap now, in board pixels.
  const targets = () => (won ? [layout.newGameButton, layout.quitButton] : [layout.dieButton]);

  // The area around a button that takes its taps, at `scale` CSS pixels per board pixel.
  function reach(area, scale) {
    const width = Math.max(area.width, FINGER / scale);
    const height = Math.max(area.height, FINGER / scale);
    return { x: area.x - (width - area.width) / 2, y: area.y - (height - area.height) / 2, width, height };
  }

  const distance = (p, a) => Math.hypot(Math.max(a.x - p.x, 0, p.x - a.x - a.width),
                                        Math.max(a.y - p.y, 0, p.y - a.y - a.height));

  // The button whose area holds a point of the board, the nearest where two areas meet. A
  // button drawn a finger's size or larger takes its taps itself, with the desktop's edges.
  function buttonAt(point, scale) {
    let best = null;
    for (const area of targets()) {
      const around = reach(area, scale);
      if (around.width === area.width && around.height === area.height) continue;
      if (distance(point, around) > 0) continue;
      if (!best || distance(point, area) < distance(point, best)) best = area;
    }
    return best;
  }

  // Where each finger's tap went: a finger that came down in a button's area lifts there too.
  const fingers = new Map();

  function moved(touch, box, area) {
    return new Touch({
      identifier: touch.identifier, target: touch.target,
      clientX: box.left + (area.x + area.width / 2) * box.width / layout.width,
      clientY: box.top + (area.y + area.height / 2) * box.height / layout.height,
    });
  }

  function retarget(event) {
    const canvas = event.target;
    if (!event.isTrusted || canvas.tagName !== 'CANVAS') return;
    const box = canvas.getBoundingClientRect();
    const scale = box.width / layout.width;
    let changed = false;
    const mapped = (touch) => {
      let area = fingers.get(touch.identifier);
      if (event.type === 'touchstart') {
        area = buttonAt({ x: (touch.clientX - box.left) / scale, y: (touch.clientY - box.top) / scale }, scale);
        if (area) fingers.set(touch.identifier, area);
      }
      if (event.type === 'touchend' || event.type === 'touchcancel') fingers.delete(touch.identifier);
      if (!area) return touch;
      changed = true;
      return moved(touch, box, area);
    };
    const changedTouches = [...event.changedTouches].map(mapped);
    const touches = [...event.touches].map((t) => changedTouches.find((c) => c.identifier === t.identifier) ||
                                                  (fingers.has(t.identifier) ? moved(t, box, fingers.get(t.identifier)) : t));
    if (!changed) return;
    event.stopPropagation();
    event.preventDefault();
    canvas.dispatchEvent(new TouchEvent(event.type, {
      touches, targetTouches: touches, changedTouches, bubbles: true, cancelable: true, view: window,
    }));
  }

  for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    board.addEventListener(type, retarget, { capture: true, passive: false });
  }
})();
