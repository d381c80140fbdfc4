// Decides the dialog's form before the page is first drawn, so that nothing shown moves: its
// own shape where that fits inside the window at the size page.css grows it to and the
// reader's minimum font size leaves its text at the planned size, else the one column.
// emit_site.py writes it into the page's head; layout.js asks again when the window changes.
'use strict';

(function () {
  const root = document.documentElement;
  // The sizes page.css computes from the dialog units the build wrote on the root element.
  const unit = (name) => parseFloat(root.style.getPropertyValue('--' + name));
  const MARGIN = 8;
  const BORDER = 2;
  const FINGER = 44;

  let minimumFont = null;
  // The browser's minimum font size shows in the computed size of a text asked to be 1 px.
  function readMinimumFont() {
    const probe = document.createElement('div');
    probe.style.fontSize = '1px';
    root.appendChild(probe);
    const size = parseFloat(getComputedStyle(probe).fontSize) || 0;
    probe.remove();
    return size;
  }

  function fits() {
    if (minimumFont === null) minimumFont = readMinimumFont();
    const coarse = matchMedia('(pointer: coarse)').matches;
    const points = unit('font-pt') * 4 / 3;
    const px = coarse ? FINGER / (14 * unit('unit-y')) : 14 / points;
    if (minimumFont > px * points + 0.01) return false;
    const caption = coarse ? Math.max(22 * px, FINGER) : 22 * px;
    const width = unit('launcher-w') * unit('unit-x') * px + 2 * BORDER;
    const height = caption + unit('launcher-h') * unit('unit-y') * px + 2 * BORDER;
    return width <= root.clientWidth - 2 * MARGIN && height <= root.clientHeight - 2 * MARGIN;
  }

  function decide() {
    root.classList.toggle('dialog-column', !fits());
  }

  decide();
  window.MoxShape = { decide };
})();
