// The game keeps names in Windows-1252, as the launcher writes data/player.dat
// (common/win1252.cpp): a character the code page lacks is shown as '?'. The dialog says so
// under the names before the game starts, and a name that would show nothing but '?' or
// nothing at all (blanks, invisible characters) counts as no name: page.js asks here.
'use strict';

(function () {
  const fields = [document.getElementById('IDC_PLAYER1_NAME'), document.getElementById('IDC_PLAYER2_NAME')];
  // Windows-1252's bytes 0x80 to 0x9F; the rest of its 256 are Unicode's first 256.
  const HIGH = window.MoxFacts.win1252High;
  // What the code page holds but draws as nothing: control characters, blanks, the soft hyphen
  // and the five bytes Windows-1252 leaves undefined.
  const UNSEEN = /[\u0000-\u0020\u007f\u0081\u008d\u008f\u0090\u009d\u00a0\u00ad]/u;

  const hint = document.createElement('p');
  hint.id = 'name-hint';
  hint.className = 'text';
  hint.setAttribute('aria-live', 'polite');
  // Under the fields between the background's dice, above the buttons; in the one-column form
  // after the fields.
  hint.style.cssText = '--x:76;--y:86;--w:110;--h:22;--order:' + fields[1].style.getPropertyValue('--order');
  hint.hidden = true;
  fields[1].after(hint);

  function shown(c) {
    const code = c.codePointAt(0);
    return (code > 0 && code < 0x80) || (code >= 0xa0 && code <= 0xff) || HIGH.includes(c);
  }

  // Whether a name shows anything but '?' and blanks in the game: a name that does not is none.
  function counts(name) {
    for (const c of name) if (shown(c) && !UNSEEN.test(c)) return true;
    return false;
  }

  function update() {
    const lost = [];
    const empty = [];
    fields.forEach((field, i) => {
      for (const c of field.value) if (!shown(c) && !lost.includes(c)) lost.push(c);
      if (field.value && !counts(field.value)) empty.push(i + 1);
    });
    const words = [];
    if (empty.length) {
      words.push((empty.length === 1 ? 'Der Name von Spieler ' + empty[0] + ' zeigt'
                                     : 'Die Namen beider Spieler zeigen') + ' nur ? oder nichts.');
    } else if (lost.length) {
      words.push(lost.slice(0, 5).join(' ') + (lost.length > 5 ? ' …' : '') +
                 (lost.length === 1 ? ' wird' : ' werden') + ' als ? gezeigt.');
    }
    hint.textContent = words.join(' ');
    // Out of the dialog's layout while it has nothing to say.
    hint.hidden = words.length === 0;
  }

  // Only what is typed can hold such a character: names the page sets came through the code
  // page already (the last game's, an inviter's).
  for (const field of fields) field.addEventListener('input', update);
  window.MoxNames = { counts };
})();
