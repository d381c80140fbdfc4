// The game at one screen outlives the page: its names and dice are kept in the browser's
// storage after every roll, and the dialog offers "Spiel fortsetzen" until the game is won.
// The game module places the pieces where the dice leave them (room_game.js), so a reload,
// the Back button, a closed tab, Escape or "Zurück zu den Namen" loses nothing. Each tab keeps
// its own game (sessionStorage); a new tab is offered the game last kept in any tab.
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

  // A game in which nobody has rolled yet is nothing to go back to.
  function valid(kept) {
    const isName = (n) => typeof n === 'string' && n.trim().length > 0 && n.length <= 256;
    const facts = window.MoxFacts;
    const isFace = (d) => Number.isInteger(d) && d >= facts.lowestFace && d <= facts.highestFace;
    return !!kept && Array.isArray(kept.names) && kept.names.length === 2 && kept.names.every(isName) &&
           Array.isArray(kept.dice) && kept.dice.length > 0 && kept.dice.length <= facts.mostRolls &&
           kept.dice.every(isFace);
  }

  function readFrom(storage) {
    try {
      const kept = JSON.parse(storage.getItem(KEY));
      return valid(kept) ? kept : null;
    } catch (error) {
      return null;
    }
  }

  // This tab's own game; in a tab that has none yet, the one last kept in any tab.
  function read() {
    let own = null;
    try {
      own = sessionStorage.getItem(KEY);
    } catch (error) {
      // no storage of the tab's own: the browser's
    }
    return own !== null ? readFrom(sessionStorage) : readFrom(localStorage);
  }

  // kept: the game, or null once it is won (the browser's copy goes only if it is this one).
  function write(kept, names) {
    try {
      sessionStorage.setItem(KEY, JSON.stringify(kept));
      const shared = readFrom(localStorage);
      if (kept) localStorage.setItem(KEY, JSON.stringify(kept));
      else if (shared && shared.names.join('\n') === names.join('\n')) localStorage.removeItem(KEY);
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
    if (game.winner) write(null, window.mox.names);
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
