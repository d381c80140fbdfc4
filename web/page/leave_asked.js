// Leaving an online game is asked first ("Spiel verlassen?"), whichever way the player takes:
// Escape, "Zurück zu den Namen", or the winner picture's "Beenden", drawn or its keyboard
// stand-in. The question is asked before the game hears the key or the press; once confirmed,
// the game ends the way it always does.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const dialog = $('leave-online');
  const layout = JSON.parse($('board-layout').textContent);

  // game: { playing(): an online game runs on this page; won(): its board shows the winner }
  function watch(game) {
    let leaving = false;  // asked and confirmed: the way back goes through
    const asking = () => game.playing() && !leaving;

    function ask() {
      if (dialog.open) return;
      dialog.returnValue = '';
      dialog.addEventListener('close', () => {
        if (dialog.returnValue === 'leave') endGame();
        else if (document.querySelector('#board canvas')) document.querySelector('#board canvas').focus();
      }, { once: true });
      dialog.showModal();
    }

    // The game ends the way it always does ("Zurück zu den Namen").
    function endGame() {
      leaving = true;
      $('back').click();
    }

    // Before keyboard.js and the game: a person's Escape and the way back.
    window.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape' || !event.isTrusted || !asking() || dialog.open) return;
      if (!$('board').contains(event.target) && !$('panels').contains(event.target) && event.target !== document.body) return;
      event.preventDefault();
      event.stopPropagation();
      ask();
    }, true);
    $('game-actions').addEventListener('click', (event) => {
      if (event.target.id !== 'back' || !asking()) return;
      event.stopPropagation();
      ask();
    }, true);

    function onQuitButton(event) {
      const canvas = document.querySelector('#board canvas');
      const point = event.changedTouches ? event.changedTouches[0] : event;
      if (!canvas || !point) return false;
      const box = canvas.getBoundingClientRect();
      const x = (point.clientX - box.left) * layout.width / box.width;
      const y = (point.clientY - box.top) * layout.height / box.height;
      const area = layout.quitButton;
      return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
    }
    // "Beenden" is taken on the board before the game's own listeners on the canvas. Not the
    // pointer's press: held there, the browser would send no mouse press at all.
    for (const type of ['mousedown', 'mouseup', 'touchstart', 'touchend']) {
      $('board').addEventListener(type, (event) => {
        if (!asking() || !game.won() || !onQuitButton(event)) return;
        event.stopPropagation();
        if (event.cancelable) event.preventDefault();
        if (type === 'mouseup' || type === 'touchend') ask();
      }, true);
    }
    document.addEventListener('moxdialog', () => {
      leaving = false;
    });
    return { endGame };
  }

  window.MoxLeaveAsked = { watch };
})();
