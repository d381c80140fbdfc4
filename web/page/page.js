// The page's launcher and the game it starts: the dialog's enable rule, data/player.dat
// written by the game module's own launcher code, one fresh game module per game, its
// transcript, and the return to the dialog when the game ends.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const launcher = $('launcher');
  const closedView = $('closed');
  const board = $('board');
  const transcript = $('transcript');
  const menu = $('window-menu');
  // The controls by their names in launcher/resource.h.
  const name1 = $('IDC_PLAYER1_NAME');
  const name2 = $('IDC_PLAYER2_NAME');
  const startButton = $('IDC_START_GAME');
  const quitButton = $('IDC_QUIT');
  const startHint = $('start-hint');
  const rules = $('rules');

  // What tests and the bench read: the frames the game has shown and when the first came.
  const status = (window.mox = { games: 0, frames: 0, firstFrameAt: null, running: false, exitCode: null });

  let next = null;  // the module of the next game, loading while the dialog is shown
  // What online.js uses: the game started with a room's names, the dialog's start taken over.
  const page = (window.moxPage = { runGame, fail, updateStart, takeStart: null, leaveGame: null });

  function say(line, kind) {
    const row = document.createElement('div');
    row.textContent = line;
    row.dataset.at = performance.now().toFixed(1);  // for the bench's roll timing
    if (kind) row.className = kind;
    transcript.appendChild(row);
    transcript.scrollTop = transcript.scrollHeight;
  }

  function prepareGame() {
    const canvas = document.createElement('canvas');
    canvas.width = 800;
    canvas.height = 600;
    canvas.tabIndex = 0;
    canvas.setAttribute('role', 'application');
    canvas.setAttribute('aria-label', 'Spielbrett');
    // The emulation cancels the mouse press, so the canvas would never get the keyboard.
    canvas.addEventListener('pointerdown', () => canvas.focus());
    // Loaded by the page's loader (loading.js), which also tells what fails on the way.
    const module = moxLoader.createGame({
      canvas: canvas,
      keyboardListeningElement: canvas,
      noInitialRun: true,
      print: (line) => say(line),
      printErr: (line) => say(line, 'error'),
      // What the narration, the keyboard, the saved game and the room follow (game_events.h).
      onGameEvent: (event) => window.MoxNarration.hear(event),
      onFrame: () => {
        if (status.frames++ === 0) {
          status.firstFrameAt = performance.now();
          moxLoader.end();
        }
      },
      onExit: (code) => gameEnded(canvas, code),
    });
    next = { canvas, module };
  }
  status.nextGame = () => {
    moxLoader.want();
    return next.module;
  };

  // A name that shows nothing but '?' or nothing at all is no name (name_hint.js).
  function namesEntered() {
    return window.MoxNames.counts(name1.value) && window.MoxNames.counts(name2.value);
  }

  function updateStart() {
    // A single-line field drops line ends itself; a value set otherwise loses them here.
    for (const field of [name1, name2]) {
      if (/[\r\n]/.test(field.value)) field.value = field.value.replace(/[\r\n]/g, '');
    }
    startButton.disabled = !namesEntered();
    // Kept in its place while hidden, so that the dialog's form does not change as names are typed.
    startHint.style.visibility = startButton.disabled ? 'visible' : 'hidden';
    if (startButton.disabled) startButton.setAttribute('aria-describedby', startHint.id);
    else startButton.removeAttribute('aria-describedby');
  }

  // The names cannot change between the click and the game that starts with them.
  let heldReadOnly = null;
  function holdNames(hold) {
    if (hold && !heldReadOnly) {
      heldReadOnly = [name1.readOnly, name2.readOnly];
      name1.readOnly = name2.readOnly = true;
    } else if (!hold && heldReadOnly) {
      [name1.readOnly, name2.readOnly] = heldReadOnly;
      heldReadOnly = null;
    }
  }

  function showOnly(view) {
    for (const v of [launcher, closedView, board]) v.hidden = v !== view;
  }

  function fail(message) {
    moxLoader.end();
    moxLoader.tell(message);
  }

  async function startGame() {
    if (!namesEntered() || status.running) return;
    // In an online room the room starts the game; online.js lets the friend join it.
    if (page.takeStart && page.takeStart()) return;
    await runGame(name1.value, name2.value);
  }

  // Starts a game with two names; a room (online.js) is told before main runs and when the
  // game has ended. dice: a kept game's rolls at one screen (saved_game.js), placed at once.
  async function runGame(first, second, room, dice) {
    if (status.running) return;
    status.running = true;
    holdNames(true);
    moxLoader.begin();
    const { canvas, module: pending } = next;
    let module;
    try {
      module = await pending;
    } catch (error) {
      // The game's files could not be loaded (offline before the first whole visit, say);
      // the next click tries again.
      status.running = false;
      holdNames(false);
      fail(error.message);
      return;
    }
    module.FS.chdir(module.gameFolder);
    // Async: the file's fsync waits for the browser's storage.
    // As UTF-8 bytes with their length: a NUL or a lone surrogate must not end or eat a name.
    const bytes = (name) => new TextEncoder().encode(name.slice(0, name1.maxLength));
    const [first8, second8] = [bytes(first), bytes(second)];
    let written;
    try {
      written = await module.ccall('moxWritePlayerFile', 'number',
                                   ['string', 'array', 'number', 'array', 'number'],
                                   [module.fileNames['Players'], first8, first8.length, second8, second8.length],
                                   { async: true });
    } catch (error) {
      // A fault inside the module (its memory overrun, say) leaves it spent: the next click
      // gets a fresh one.
      status.running = false;
      holdNames(false);
      prepareGame();
      fail('Die Namen konnten nicht gespeichert werden (' + error.message + '). Bitte andere, kürzere ' +
           'Namen eingeben und noch einmal auf „Spiel starten“ klicken.');
      return;
    }
    if (!written) {
      status.running = false;
      holdNames(false);
      fail('Fehler beim Erstellen der Spieler');
      return;
    }
    // The file reached the storage with its fsync, as the launcher's reaches the disk; its
    // rename into place follows there while the game starts.
    module.saveGameFolder();
    transcript.textContent = '';
    status.frames = 0;
    status.firstFrameAt = null;
    status.exitCode = null;
    holdNames(false);
    rules.open = false;
    board.replaceChildren(canvas);
    showOnly(board);
    canvas.focus();
    moxLoader.tellNotices();
    status.module = module;
    status.room = room || null;
    status.names = [first, second];
    status.games++;
    // A game placed where it stood is told from there on, not from its start.
    let placed = false;
    if (room) placed = room.prepare(module);
    else if (dice && dice.length > 0) {
      window.MoxRoomGame.resume(module, dice);
      placed = true;
    }
    window.MoxNarration.begin([first, second], placed);
    module.callMain([]);
  }

  function gameEnded(canvas, code) {
    if (status.room) status.room.ended(code);
    status.module.saveGameFolder(() => {
      status.exitCode = code;
      status.running = false;
      canvas.remove();
      window.MoxNarration.end();
      prepareGame();
      rules.open = true;
      showOnly(launcher);
      updateStart();
      name1.focus();
      document.dispatchEvent(new Event('moxdialog'));
    });
  }

  function leave() {
    closeMenu();
    showOnly(closedView);
    $('reopen').focus();
  }

  function openMenu() {
    menu.hidden = false;
    $('about-entry').focus();
  }

  function closeMenu() {
    menu.hidden = true;
  }

  name1.addEventListener('input', updateStart);
  name2.addEventListener('input', updateStart);
  startButton.addEventListener('click', startGame);
  quitButton.addEventListener('click', leave);
  // Enter in a field presses "Spiel starten" where it can be pressed, as a page's form does
  // (the desktop dialog ignores it); Esc leaves the dialog.
  launcher.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.target === name1 || event.target === name2)) {
      event.preventDefault();
      if (!startButton.disabled && !event.repeat) startButton.click();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (!menu.hidden) closeMenu();
      else leave();
    } else if (event.key === ' ' && event.altKey) {
      event.preventDefault();
      openMenu();
    }
  });
  // The window menu: on the caption's icon, a right click in the dialog, or Alt+Space.
  $('window-menu-button').addEventListener('click', () => (menu.hidden ? openMenu() : closeMenu()));
  launcher.addEventListener('contextmenu', (event) => {
    if (event.target instanceof HTMLInputElement) return;
    event.preventDefault();
    openMenu();
  });
  document.addEventListener('pointerdown', (event) => {
    if (!menu.hidden && !menu.contains(event.target) && event.target !== $('window-menu-button')) closeMenu();
  });
  $('about-entry').addEventListener('click', () => {
    closeMenu();
    $('about').showModal();
  });
  // "Spiel starten" after leaving: the dialog again, and the game at once if it has both names.
  $('reopen').addEventListener('click', () => {
    showOnly(launcher);
    name1.focus();
    startGame();
  });
  // Whatever the game appended to data/log.txt is kept even if the page goes away mid-game.
  window.addEventListener('pagehide', () => {
    if (status.module && status.running) status.module.saveGameFolder();
  });

  if ('serviceWorker' in navigator) {
    // Asked for a new build at every visit at once: the browser's own look waits until the
    // page has been quiet for a while, so a quick reload would still find the old build.
    navigator.serviceWorker.register('sw.js').then((registration) => registration.update()).catch(() => {});
  }

  // The names of the last game, from data/player.dat in the browser's storage, for a dialog
  // nobody has typed into yet: read from the game folder's database itself (IDBFS's, named for
  // its folder, an entry a path), so that the game module need not be made for them.
  function readSavedPlayers(done) {
    const path = window.MoxFacts.gameFolder + '/' + window.MoxFacts.playersFile;
    let request;
    try {
      request = indexedDB.open(path.slice(0, path.lastIndexOf('/')));
    } catch (error) {
      return;  // no storage: the module tells that at the click
    }
    // No database yet: nothing saved, and none is made here.
    request.onupgradeneeded = () => request.transaction.abort();
    request.onerror = (event) => event.preventDefault();
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => db.close();
      if (!db.objectStoreNames.contains('FILE_DATA')) {
        db.close();
        return;
      }
      const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(path);
      get.onerror = (event) => {
        event.preventDefault();
        db.close();
      };
      get.onsuccess = () => {
        db.close();
        // Only an entry the game itself would read (storage_check_web.js sets others aside).
        const entry = get.result;
        if (entry && entry.timestamp instanceof Date && !isNaN(entry.timestamp.getTime()) &&
            ArrayBuffer.isView(entry.contents)) done(entry.contents);
      };
    };
  }

  function offerSavedNames(saved) {
    // Read as the game reads it: a line ends at a line feed, with the CR before it, if any
    // (the launcher writes CR LF); the second line ends at the next or at the file's end.
    const lines = new TextDecoder('windows-1252').decode(saved).split('\n');
    if (lines.length < 2 || name1.value || name2.value) return;
    const line = (i) => (i < lines.length - 1 ? lines[i].replace(/\r$/, '') : lines[i]);
    name1.value = line(0).slice(0, name1.maxLength);
    name2.value = line(1).slice(0, name2.maxLength);
    updateStart();
  }

  prepareGame();
  readSavedPlayers(offerSavedNames);
  updateStart();
  // Its autofocus has usually been applied by now, with the page's first layout; where it has
  // not, without scrolling to it: the field is in view, and a scroll would lay out the page at once.
  if (document.activeElement !== name1) name1.focus({ preventScroll: true });
})();
