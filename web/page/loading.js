// The game's files fetched by the page itself: started once the page is shown (so that the
// dialog never waits for them) or at the click on "Spiel starten", whichever comes first;
// their bytes counted into the progress bar; every failure told in the page's box in words
// a player can act on; a file that failed fetched afresh at the next click; and a download
// that has stalled told beside the bar, with a button that fetches it again.
'use strict';

(function () {
  // The build writes the versioned names and their total size here.
  const GAME = /*{{GAME_FILES}}*/{};
  const $ = (id) => document.getElementById(id);
  const bar = $('loading');
  // Whole kilobytes with German thousands points, without the cost of loading a locale's data.
  const KB = (bytes) => String(Math.round(bytes / 1024)).replace(/\B(?=(\d{3})+$)/g, '.');

  const AGAIN = 'Bitte die Internetverbindung prüfen und dann noch einmal auf „Spiel starten“ klicken.';
  const TEXTS = {
    file: 'Die Seite wurde direkt als Datei geöffnet (file://). So kann der Browser die Dateien des Spiels ' +
          'nicht laden. Bitte die Seite über einen Webserver öffnen, zum Beispiel mit ' +
          '„python3 -m http.server“ im Ordner der Seite und dann http://localhost:8000/ im Browser.',
    wasm: 'Dieser Browser führt kein WebAssembly aus, und ohne WebAssembly läuft das Spiel nicht. ' +
          'Bitte WebAssembly in den Einstellungen des Browsers erlauben oder einen aktuellen Browser ' +
          '(Chrome, Firefox, Safari, Edge) verwenden.',
    fetch: (name, why) => 'Die Datei „' + name + '“ des Spiels konnte nicht geladen werden (' + why + '). ' + AGAIN,
    stalled: (seconds) => 'Die Verbindung ist sehr langsam oder unterbrochen: seit mehr als ' + seconds +
             ' Sekunden ist nichts mehr vom Spiel angekommen. Bitte die Internetverbindung prüfen und dann auf ' +
             '„Noch einmal versuchen“ klicken; was schon vollständig geladen ist, bleibt erhalten.',
    broken: (name) => 'Die Datei „' + name + '“ des Spiels kam unvollständig oder beschädigt an. ' + AGAIN,
    missing: 'Der Browser erlaubt dieser Seite keinen Speicher (IndexedDB). Das Spiel läuft trotzdem, ' +
             'aber die Namen und das Protokoll (data/player.dat, data/log.txt) werden nicht gespeichert. ' +
             'Damit sie erhalten bleiben, die Seite in einem normalen, nicht privaten Fenster öffnen ' +
             'oder ihr das Speichern von Daten erlauben.',
    aborted: (what) => 'Das Spiel ist mit einem Fehler abgebrochen (' + what + '). Bitte die Seite neu laden; ' +
             'die Namen und das Protokoll im Browser-Speicher bleiben erhalten.',
    setAside: (paths) => 'Im Browser-Speicher war ein Eintrag beschädigt (' + paths.join(', ') + '). Er wurde ' +
              'beiseitegelegt und unter anderem Namen aufbewahrt; das Spiel startet ohne ihn. ' +
              'Es ist nichts weiter zu tun.',
  };

  // Bytes arrived so far, by file, for the bar.
  const arrived = {};
  let shown = false;
  // A download that moves no byte for this long is told as stalled.
  const STALL_MS = 15000;
  // The downloads under way, by file, each with its way to be cut off and begun again.
  const active = new Map();
  let lastProgress = performance.now();
  let watchdog = null;

  function update() {
    if (!shown) return;
    const loaded = Object.values(arrived).reduce((a, b) => a + b, 0);
    const total = Math.max(GAME.bytes || 0, loaded);
    bar.setAttribute('aria-valuenow', String(loaded));
    bar.setAttribute('aria-valuemax', String(total));
    bar.setAttribute('aria-valuetext', KB(loaded) + ' von ' + KB(total) + ' KB geladen');
    $('loading-fill').style.width = (total ? 100 * loaded / total : 0) + '%';
    $('loading-text').textContent = 'Spiel wird geladen: ' + KB(loaded) + ' von ' + KB(total) + ' KB';
  }

  // Files asked for before: a request that stalled mid-file holds the browser's cache entry for
  // its address, and a second request for it would wait behind that one for as long as it
  // hangs, so every further request goes past the cache.
  const asked = new Set();

  // A failed or interrupted download is an Error with the player's words in its message; one
  // cut off by the player's "Noch einmal versuchen" (again()) begins afresh.
  async function download(name) {
    for (;;) {
      const cut = new AbortController();
      active.set(name, cut);
      const again = asked.has(name);
      asked.add(name);
      try {
        return await fetchWhole(name, cut.signal, again);
      } catch (error) {
        if (!cut.signal.aborted) throw error;
      } finally {
        if (active.get(name) === cut) active.delete(name);
      }
    }
  }

  async function fetchWhole(name, signal, again) {
    arrived[name] = 0;
    progressed();
    let response;
    try {
      response = await fetch(name, again ? { signal, cache: 'no-store' } : { signal });
    } catch (error) {
      throw signal.aborted ? error : new Error(TEXTS.fetch(name, 'keine Verbindung zum Server'));
    }
    if (!response.ok) throw new Error(TEXTS.fetch(name, 'der Server antwortet ' + response.status));
    const parts = [];
    try {
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        arrived[name] += value.length;
        progressed();
      }
    } catch (error) {
      throw signal.aborted ? error : new Error(TEXTS.fetch(name, 'die Verbindung brach ab'));
    }
    return new Blob(parts);
  }

  function progressed() {
    lastProgress = performance.now();
    $('loading-stall').hidden = true;
    update();
  }

  // While the bar is shown: a download that has moved nothing for STALL_MS is told.
  function watch() {
    if (active.size === 0 || performance.now() - lastProgress < STALL_MS || !$('loading-stall').hidden) return;
    $('loading-stall-text').textContent = TEXTS.stalled(STALL_MS / 1000);
    $('loading-stall').hidden = false;
  }

  // The stalled downloads cut off and begun again; what has fully arrived is kept.
  function again() {
    $('loading-stall').hidden = true;
    lastProgress = performance.now();
    for (const cut of active.values()) cut.abort();
  }
  $('loading-retry').addEventListener('click', again);

  // Each file once, kept while it succeeds; a failed one is dropped, so the next try fetches it.
  const pending = {};
  function once(key, make) {
    if (!pending[key]) {
      pending[key] = make();
      pending[key].catch(() => { delete pending[key]; });
    }
    return pending[key];
  }

  function script() {
    return once('js', async () => {
      const blob = await download(GAME.js);
      // Its run (tens of milliseconds of the page's thread, four times that on a slow phone)
      // waits until the game is wanted, like the module's making.
      await wanted;
      // Run from a URL of its own, not as inline text, so that the browser compiles it off the
      // page's thread as it does for a script file.
      const url = URL.createObjectURL(new Blob([blob], { type: 'text/javascript' }));
      const element = document.createElement('script');
      element.src = url;
      await new Promise((resolve) => {
        element.onload = element.onerror = resolve;
        document.head.appendChild(element);
      });
      URL.revokeObjectURL(url);
      if (typeof window.createMox !== 'function') throw new Error(TEXTS.broken(GAME.js));
      return window.createMox;
    });
  }

  function compiled() {
    return once('wasm', async () => {
      if (typeof WebAssembly !== 'object') throw new Error(TEXTS.wasm);
      const bytes = await (await download(GAME.wasm)).arrayBuffer();
      try {
        return await WebAssembly.compile(bytes);
      } catch (error) {
        // A refusal (a policy against compiling code) is not a damaged file.
        throw new Error(/refused|unsafe-eval|policy/i.test(error.message) ? TEXTS.wasm : TEXTS.broken(GAME.wasm));
      }
    });
  }

  function data() {
    return once('data', async () => {
      const bytes = await (await download(GAME.data)).arrayBuffer();
      return bytes;
    });
  }

  function fetchAll() {
    if (location.protocol === 'file:') return Promise.reject(new Error(TEXTS.file));
    if (typeof WebAssembly !== 'object') return Promise.reject(new Error(TEXTS.wasm));
    return Promise.all([script(), compiled(), data()]);
  }

  // Downloads start once the page has been drawn, or at once when asked for.
  let startNow;
  const started = new Promise((resolve) => { startNow = resolve; });
  function whenShown() { requestAnimationFrame(() => setTimeout(startNow, 0)); }
  if (document.readyState === 'complete') whenShown();
  else window.addEventListener('load', whenShown);

  // The game's script run and its module made (the emulation's start, the pictures unpacked,
  // the storage read) at the player's first sign: a pointer moved or pressed, a key, a name
  // typed; at the click at the latest; or when the page is idle IDLE_MS after its downloads
  // began. Made at load, it was the page's longest work before anyone had done anything.
  let wantNow;
  const wanted = new Promise((resolve) => { wantNow = resolve; });
  const SIGNS = ['pointermove', 'pointerdown', 'touchstart', 'keydown', 'input'];
  const IDLE_MS = 5000;
  function want() {
    for (const type of SIGNS) window.removeEventListener(type, want, true);
    wantNow();
  }
  for (const type of SIGNS) window.addEventListener(type, want, { capture: true, passive: true });
  started.then(() => setTimeout(() => {
    if ('requestIdleCallback' in window) requestIdleCallback(want, { timeout: IDLE_MS });
    else want();
  }, IDLE_MS));

  const notices = [];
  const told = new Set();
  function notice(kind, detail) {
    if (told.has(kind)) return;
    told.add(kind);
    notices.push(kind === 'missing' ? TEXTS.missing : TEXTS.setAside(detail.map((p) => p.replace(/^\/mox\//, ''))));
  }

  function tell(message) {
    $('failure-text').textContent = message;
    if (!$('failure').open) $('failure').showModal();
  }

  window.moxLoader = {
    // A game module (a promise of it) with the page's options; loads what is missing first.
    createGame(options) {
      let attempt = null;
      const create = ([createMox, module, package_]) => new Promise((resolve, reject) => {
        createMox(Object.assign({}, options, {
          getPreloadedPackage: () => package_,
          instantiateWasm: (imports, receive) => {
            WebAssembly.instantiate(module, imports).then((instance) => receive(instance), () => reject(new Error(TEXTS.wasm)));
            return {};
          },
          storageNotice: notice,
          // The game stopped by a fault of its own (the module's memory, say): told, not hung.
          onAbort: (what) => tell(TEXTS.aborted(String(what))),
        })).then(resolve, reject);
      });
      // A failed attempt is forgotten, so the next await (the next click) tries again.
      const get = () => {
        if (!attempt) {
          attempt = started.then(fetchAll).then(create);
          attempt.catch(() => { attempt = null; });
        }
        return attempt;
      };
      get();
      return { then: (ok, bad) => get().then(ok, bad) };
    },
    // The game wanted now (a caller that needs the module itself, say).
    want,
    // The click: downloads start now if they have not, and the bar shows until end().
    begin() {
      startNow();
      want();
      shown = true;
      bar.hidden = false;
      update();
      clearInterval(watchdog);
      watchdog = setInterval(watch, 1000);
      watch();
    },
    end() {
      shown = false;
      bar.hidden = true;
      $('loading-stall').hidden = true;
      clearInterval(watchdog);
    },
    get shown() { return shown; },
    tell,
    // What the storage said while the game was prepared, told once each.
    tellNotices() {
      if (notices.length) tell(notices.splice(0).join('\n\n'));
    },
  };

  if (location.protocol === 'file:') addEventListener('DOMContentLoaded', () => tell(TEXTS.file));
})();
