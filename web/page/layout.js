// The page's layout as the window changes: the dialog's form (shape.js) decided again, and
// during a game the board at the largest size that fits the window beside or below the panels,
// with sharp square pixels at whole factors and smooth between them. The stage is then exactly
// the window, so nothing needs scrolling.
'use strict';

(function () {
  const stage = document.getElementById('stage');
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

  // The dialog's form was decided before the first paint (shape.js); a window of another size
  // decides it again.
  function fit() {
    window.MoxShape.decide();
    fitBoard();
  }

  new MutationObserver(fitBoard).observe(board, { attributes: true, attributeFilter: ['hidden'] });
  window.addEventListener('resize', fit);
  // Nothing is measured at load: the board is hidden, and the dialog already has its form.
  fitBoard();
  window.MoxLayout = { fit, choose };
})();
