// The page's layout. The dialog: its own shape where that fits the window at the size page.css
// grows it to, with every text inside its place; else the same controls in one column. The
// board during a game: the largest size that fits the window beside or below the panels, with
// sharp square pixels at whole factors and smooth between them. The stage is then exactly the
// window, so nothing needs scrolling.
'use strict';

(function () {
  const stage = document.getElementById('stage');
  const launcher = document.getElementById('launcher');
  const client = launcher.querySelector('.client');
  const board = document.getElementById('board');
  const actions = document.getElementById('game-actions');
  const layout = JSON.parse(document.getElementById('board-layout').textContent);
  // The least room the panels need to show the way back and a few lines of narration.
  const PANEL_WIDTH = 220;
  const PANEL_HEIGHT = 150;
  // A factor this close above a whole one gives way to it: a sharp board for a sliver of size.
  const SNAP = 0.05;

  function gap() {
    return parseFloat(getComputedStyle(stage).columnGap) || 0;
  }

  // The board's factor and whether the panels go beside it, for a window of width x height.
  function choose(width, height, space) {
    const w = layout.width;
    const h = layout.height;
    const beside = Math.min((width - 3 * space - PANEL_WIDTH) / w, (height - 2 * space) / h);
    const above = Math.min((width - 2 * space) / w, (height - 3 * space - PANEL_HEIGHT) / h);
    let factor = Math.max(beside, above);
    const whole = Math.floor(factor);
    if (whole >= 1 && factor - whole < SNAP * whole) factor = whole;
    return { factor: Math.max(factor, 0.1), beside: beside >= above };
  }

  function fitBoard() {
    const playing = !board.hidden;
    stage.classList.toggle('playing', playing);
    actions.hidden = !playing;
    if (!playing) return;
    const viewport = document.documentElement;
    const { factor, beside } = choose(viewport.clientWidth, viewport.clientHeight, gap());
    stage.classList.toggle('beside', beside);
    stage.classList.toggle('above', !beside);
    board.classList.toggle('whole', Number.isInteger(factor));
    // Whole CSS pixels, never more than fits: the canvas maps its own size back to the board.
    board.style.setProperty('--board-w', Math.floor(layout.width * factor) + 'px');
    board.style.setProperty('--board-h', Math.floor(layout.height * factor) + 'px');
  }

  const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 &&
                                   inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
  const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

  // Where a control's text is drawn: a text larger than planned (a minimum font size, a
  // wider font) runs past its box or breaks onto a second line.
  function textBox(control) {
    const range = document.createRange();
    range.selectNodeContents(control);
    return range.getBoundingClientRect();
  }

  // Whether the dialog in its own shape is inside the window, each text inside the client
  // (a button's inside the button) and clear of every other control.
  function shapeFits() {
    const viewport = document.documentElement;
    const space = gap();
    const whole = launcher.getBoundingClientRect();
    if (whole.width > viewport.clientWidth - 2 * space || whole.height > viewport.clientHeight - 2 * space) return false;
    const area = client.getBoundingClientRect();
    const controls = [...client.children].filter((c) => !c.hidden);
    return controls.every((control) => {
      if (control.tagName === 'INPUT') return true;
      const text = textBox(control);
      const own = control.tagName === 'BUTTON' ? control.getBoundingClientRect() : area;
      return inside(text, own) && inside(text, area) &&
             controls.every((other) => other === control || !overlap(text, other.getBoundingClientRect()));
    });
  }

  // Tried in the dialog's shape each time, so that a window grown again gets it back.
  function fitDialog() {
    if (launcher.hidden) return;
    launcher.classList.remove('column');
    launcher.classList.toggle('column', !shapeFits());
  }

  function fit() {
    fitDialog();
    fitBoard();
  }

  for (const view of [board, launcher]) {
    new MutationObserver(fit).observe(view, { attributes: true, attributeFilter: ['hidden'] });
  }
  window.addEventListener('resize', fit);
  // The fonts may arrive after the first measure.
  if (document.fonts) document.fonts.ready.then(fitDialog);
  fit();
  window.MoxLayout = { fit, choose };
})();
