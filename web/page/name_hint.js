// The game keeps names in Windows-1252, as the launcher writes data/player.dat
// (common/win1252.cpp): a character the code page lacks is shown as '?'. The dialog says so
// under the names before the game starts.
'use strict';

(function () {
  const fields = [document.getElementById('IDC_PLAYER1_NAME'), document.getElementById('IDC_PLAYER2_NAME')];
  // Windows-1252's bytes 0x80 to 0x9F; the rest of its 256 are Unicode's first 256.
  const HIGH = window.MoxFacts.win1252High;

  const hint = document.createElement('p');
  hint.id = 'name-hint';
  hint.className = 'text';
  hint.setAttribute('aria-live', 'polite');
  // Below the start button's hint, above the buttons; in the one-column form after the fields.
  hint.style.cssText = '--x:7;--y:97;--w:236;--h:10;--order:' + getComputedStyle(fields[1]).getPropertyValue('--order');
  hint.hidden = true;
  fields[1].after(hint);

  function shown(c) {
    const code = c.codePointAt(0);
    return (code > 0 && code < 0x80) || (code >= 0xa0 && code <= 0xff) || HIGH.includes(c);
  }

  function update() {
    const lost = [];
    for (const field of fields) {
      for (const c of field.value) if (!shown(c) && !lost.includes(c)) lost.push(c);
    }
    hint.textContent = lost.length === 0 ? ''
      : lost.slice(0, 5).join(' ') + (lost.length > 5 ? ' …' : '') + (lost.length === 1 ? ' wird' : ' werden') + ' als ? gezeigt.';
    // Out of the dialog's layout while it has nothing to say.
    hint.hidden = lost.length === 0;
  }

  // Only what is typed can hold such a character: names the page sets came through the code
  // page already (the last game's, an inviter's).
  for (const field of fields) field.addEventListener('input', update);
})();
