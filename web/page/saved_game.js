// The game at one screen outlives the page: its names and dice are kept in the browser's
// storage after every roll, and the dialog offers "Spiel fortsetzen" until the game is won.
// The game module places the pieces where the dice leave them (moxResume), so a reload, the
// Back button, a closed tab, Escape or "Zurück zu den Namen" loses nothing.
'use strict';

(function () {
  const KEY = 'mox-saved-game';
  const start = document.getElementById('IDC_START_GAME');
  const name1 = document.getElementById('IDC_PLAYER1_NAME');
  const name2 = document.getElementById('IDC_PLAYER2_NAME');

  // Beside "Spiel starten", in the launcher's dialog units.
  const resume = document.createElement('button');
  resume.type = 'button';
  resume.id = 'resume-game';
  resume.textContent = 'Spiel fortsetzen';
  resume.hidden = true;
  // Its order from the button's own style, which needs no style computed at start.
  resume.style.cssText = '--x:7;--y:109;--w:68;--h:14;--order:' + start.style.getPropertyValue('--order');
  start.before(resume);

  function read() {
    let kept;
    try {
      kept = JSON.parse(localStorage.getItem(KEY));
    } catch (error) {
      return null;
    }
    const isName = (n) => typeof n === 'string' && n.trim().length > 0 && n.length <= 256;
    const facts = window.MoxFacts;
    const isFace = (d) => Number.isInteger(d) && d >= facts.lowestFace && d <= facts.highestFace;
    if (!kept || !Array.isArray(kept.names) || kept.names.length !== 2 || !kept.names.every(isName) ||
        !Array.isArray(kept.dice) || kept.dice.length > facts.mostRolls || !kept.dice.every(isFace)) return null;
    return kept;
  }

  function write(kept) {
    try {
      if (kept) localStorage.setItem(KEY, JSON.stringify(kept));
      else localStorage.removeItem(KEY);
    } catch (error) {
      // Without storage the game lasts as long as the page.
    }
  }

  // Offered while the dialog shows and a game is kept.
  function offer() {
    resume.hidden = window.mox.running || !read();
  }

  // Every moment of a game at one screen: a won game is done and no longer offered.
  document.addEventListener('moxgamestate', (event) => {
    const game = event.detail;
    if (!window.mox.running || window.mox.room || !window.mox.names) return;
    if (game.winner) write(null);
    else if (!game.ended) write({ names: window.mox.names.slice(), dice: game.dice });
    offer();
  });
  document.addEventListener('moxdialog', offer);

  resume.addEventListener('click', () => {
    const kept = read();
    if (!kept || window.mox.running) return offer();
    name1.value = kept.names[0];
    name2.value = kept.names[1];
    window.moxPage.updateStart();
    resume.hidden = true;
    window.moxPage.runGame(kept.names[0], kept.names[1], null, kept.dice).then(offer);
  });

  offer();
})();
