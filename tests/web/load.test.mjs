// How the browser game loads as players meet it: the bytes a first visit moves from a plain
// server and from the online server (which sends the build's compressed forms), the progress
// bar, the game module made only once a player shows up, every failure on the way told in the
// page's box (and a retry that works), files that failed before the click, a download that
// stalls, names held while loading, storage that is missing or damaged, a rebuilt site
// reaching a returning visitor, and the icons a phone installs it with. Run by run.sh, which serves the site.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SITE, openPage } from './common.mjs';
import { stallingRelay } from './stalling_relay.mjs';

const SITE_FOLDER = process.env.MOX_SITE_FOLDER;
const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const GAME_BUILD = path.join(path.dirname(SITE_FOLDER), 'game');  // the linked game, unversioned

async function clickStart(page, first = 'Anna', second = 'Bert') {
  await page.getByLabel('Name - Spieler 1:').fill(first);
  await page.getByLabel('Name - Spieler 2:').fill(second);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
}

async function boardShown(page) {
  await page.waitForFunction(() => window.mox.frames > 0, null, { timeout: 20000 });
}

// The page's box: its text, closed with OK.
async function boxText(page) {
  const box = page.getByRole('dialog', { name: 'Fehler' });
  await box.waitFor({ timeout: 20000 });
  const text = await box.locator('p').innerText();
  await box.getByRole('button', { name: 'OK' }).click();
  await box.waitFor({ state: 'hidden' });
  return text;
}

async function endGame(page) {
  await page.locator('#board canvas').press('Escape');
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
}

// A python http.server of the test's own on a free port.
async function serve(folder) {
  const port = await new Promise((resolve) => {
    const s = createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', folder],
                       { stdio: 'ignore' });
  for (let i = 0; i < 50; i++) {
    const up = await new Promise((resolve) => {
      const c = connect(port, '127.0.0.1', () => { c.end(); resolve(true); }).on('error', () => resolve(false));
    });
    if (up) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return { url: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
}

// The online server of the test's own on any free port, serving the built site.
async function serveFromServer() {
  const store = mkdtempSync(path.join(tmpdir(), 'mox-load-store-'));
  const server = spawn(process.env.MOX_SERVER, ['--port', '0', '--site', SITE_FOLDER, '--game', ROOT,
                                                '--store', path.join(store, 'rooms.sqlite')],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  // Its first line names the port.
  const line = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data)));
    server.once('exit', () => reject(new Error('the server did not start')));
  });
  const port = /^mox-server: http:\/\/[\d.]+:(\d+)\//.exec(line)[1];
  return { url: `http://127.0.0.1:${port}/`,
           stop: () => { server.kill(); rmSync(store, { recursive: true, force: true }); } };
}

// Every byte the server sends, whoever asked (the page, its service worker, the browser's
// look at the manifest): a TCP relay in front of the plain server.
async function countingRelay(target) {
  const { port: targetPort } = new URL(target);
  let bytes = 0;
  const relay = createServer((client) => {
    const upstream = connect(Number(targetPort), '127.0.0.1');
    upstream.on('data', (chunk) => { bytes += chunk.length; });
    client.pipe(upstream).pipe(client);
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${relay.address().port}/`, bytes: () => bytes, stop: () => relay.close() };
}

// Each file once: the service worker keeps the page's own copies of the hashed files instead
// of fetching them again, and asks only about the others (a 304 where nothing changed).
const FIRST_VISITS = [
  ['a plain server, which does not compress', () => ({ url: SITE, stop: () => {} }), 600 * 1024],
  ['the online server, with the compressed forms', serveFromServer, 400 * 1024],
];

test('a first visit moves each file once, game and offline copy included: at most 600 KB from a plain server, 400 KB from the online server', async () => {
  for (const [name, start, limit] of FIRST_VISITS) {
    const server = await start();
    const relay = await countingRelay(server.url);
    const { context, page } = await openPage();
    try {
      await page.goto(relay.url);
      await clickStart(page);
      await boardShown(page);
      // The service worker has kept the whole site; then the browser's own late look at the icons.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.waitForTimeout(1500);
      const moved = relay.bytes();
      console.log(`first visit from ${name}: ${moved} bytes`);
      assert.ok(moved <= limit, `${name}: ${Math.round(moved / 1024)} KB moved`);
    } finally {
      await context.close();
      relay.stop();
      server.stop();
    }
  }
});

test('the progress bar shows the bytes arriving from the click until the board appears', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  // A slow link, so that the click comes before the files are in.
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 100, downloadThroughput: 150 * 1024, uploadThroughput: 100000 });
  // The package waits for the click, however slowly the page before it ran.
  let clicked;
  const click = new Promise((resolve) => { clicked = resolve; });
  await page.route(/\/mox\.[0-9a-f]+\.data$/, async (route) => { await click; await route.continue(); });
  await page.goto(SITE);
  const bar = page.getByRole('progressbar', { name: 'Spiel wird geladen' });
  assert.equal(await bar.isVisible(), false, 'no bar before the click');
  await clickStart(page);
  clicked();
  await bar.waitFor();
  const seen = [];
  // Read in one step: the bar may go away between two reads once the board is there.
  const shown = () => page.evaluate(() => {
    const bar = document.getElementById('loading');
    const now = bar.getAttribute('aria-valuenow');
    return bar.hidden || now === null ? null : [Number(now), Number(bar.getAttribute('aria-valuemax'))];
  });
  while (await page.evaluate(() => window.mox.frames === 0)) {
    const reading = await shown();
    if (reading) seen.push(reading);
    await page.waitForTimeout(100);
  }
  assert.ok(seen.length >= 2, 'the bar was seen while loading');
  assert.ok(seen.some(([now, max]) => now > 0 && now < max), `bytes partly loaded: ${JSON.stringify(seen.slice(0, 5))}`);
  assert.match(await page.locator('#loading').getAttribute('aria-valuetext'), /^[\d.]+ von [\d.]+ KB geladen$/);
  await page.waitForFunction(() => document.getElementById('loading').hidden);
  await context.close();
});

test('a game file that does not load is told in the box, and Spiel starten fetches it again once it is there', async () => {
  for (const [file, pattern] of [['mox.*.js', /\/mox\.[0-9a-f]+\.js$/], ['mox.*.wasm', /\/mox\.[0-9a-f]+\.wasm$/],
                                 ['mox.*.data', /\/mox\.[0-9a-f]+\.data$/]]) {
    const { context, page } = await openPage({ serviceWorkers: 'block' });
    let asked = 0;
    await page.route(pattern, (route) => { asked++; return route.abort('connectionreset'); });
    await page.goto(SITE);
    await clickStart(page);
    const text = await boxText(page);
    assert.match(text, /Die Datei „mox\.[0-9a-f]+\.\w+“ des Spiels konnte nicht geladen werden/, file);
    assert.match(text, /noch einmal auf „Spiel starten“ klicken/, file);
    assert.equal(await page.getByRole('progressbar').isVisible(), false, `${file}: no bar after the failure`);
    // Still blocked: told again, not left hanging.
    await page.getByRole('button', { name: 'Spiel starten' }).click();
    assert.match(await boxText(page), /konnte nicht geladen werden/, `${file}, second try`);
    // The network is back.
    await page.unroute(pattern);
    const before = asked;
    const fetched = [];
    page.on('request', (r) => { if (pattern.test(r.url())) fetched.push(r.url()); });
    await page.getByRole('button', { name: 'Spiel starten' }).click();
    await boardShown(page);
    assert.ok(before >= 2 && fetched.length === 1, `${file}: fetched afresh (${before} blocked, ${fetched.length} after)`);
    await context.close();
  }
});

test('files that failed before the click: the click shows the bar, tells the failure, and the next fetches them again', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  const pattern = /\/mox\.[0-9a-f]+\.(wasm|data)$/;
  let refused = 0;
  await page.route(pattern, (route) => { refused++; return route.abort('connectionrefused'); });
  await page.goto(SITE);
  // Both failed while the page fetched them ahead of any click.
  while (refused < 2) await page.waitForTimeout(50);
  await page.waitForTimeout(200);
  await page.evaluate(() => {
    window.barSeen = false;
    new MutationObserver(() => { window.barSeen ||= !document.getElementById('loading').hidden; })
      .observe(document.getElementById('loading'), { attributes: true });
  });
  await clickStart(page);
  assert.match(await boxText(page), /Die Datei „mox\.[0-9a-f]+\.(wasm|data)“ des Spiels konnte nicht geladen werden/);
  assert.equal(await page.evaluate(() => window.barSeen), true, 'the bar at the click');
  assert.ok(refused >= 3, `fetched again at the click (${refused} refused)`);
  await page.unroute(pattern);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await boardShown(page);
  await context.close();
});

test('a download that stalls is told after 15 s beside a bar still counting, and Noch einmal versuchen fetches it again', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  await page.clock.install();
  const pattern = /\/mox\.[0-9a-f]+\.data$/;
  // The package's first request never gets an answer; later ones do.
  let asked = 0;
  await page.route(pattern, (route) => (++asked === 1 ? undefined : route.continue()));
  await page.goto(SITE);
  await clickStart(page);
  const bar = page.getByRole('progressbar', { name: 'Spiel wird geladen' });
  await bar.waitFor();
  // The game's script and code arrive; the bar shows them.
  await page.waitForFunction(() => Number(document.getElementById('loading').getAttribute('aria-valuenow')) > 100 * 1024);
  const alert = page.getByRole('alert');
  await page.clock.runFor(10000);
  assert.equal(await alert.isVisible(), false, 'not told before 15 s');
  await page.clock.runFor(6000);
  await alert.waitFor();
  assert.match(await alert.innerText(), /^Die Verbindung ist sehr langsam oder unterbrochen: .*„Noch einmal versuchen“ klicken/s);
  const [now, max] = await bar.evaluate((b) => [Number(b.getAttribute('aria-valuenow')), Number(b.getAttribute('aria-valuemax'))]);
  assert.ok(now > 100 * 1024 && now < max, `the bar still shows what arrived: ${now} of ${max}`);
  await alert.getByRole('button', { name: 'Noch einmal versuchen' }).click();
  await boardShown(page);
  assert.equal(asked, 2);
  assert.equal(await bar.isVisible(), false);
  await context.close();
});

test('a download stopped mid-file and a server that answers again: Noch einmal versuchen starts the game', async () => {
  const relay = await stallingRelay(SITE, /\/mox\.[0-9a-f]+\.data /, 100 * 1024);
  const { context, page } = await openPage();
  try {
    await page.clock.install();
    await page.goto(relay.url);
    await clickStart(page);
    await page.waitForFunction(() => Number(document.getElementById('loading').getAttribute('aria-valuenow')) > 100 * 1024);
    await page.clock.runFor(16000);
    const alert = page.getByRole('alert');
    await alert.waitFor();
    await alert.getByRole('button', { name: 'Noch einmal versuchen' }).click();
    // A retry that waited behind the stalled request would wait as long as that one hangs.
    await page.waitForFunction(() => window.mox.frames > 0, null, { timeout: 10000 });
  } finally {
    await context.close();
    relay.stop();
  }
});

test('the game module is made when a player shows up, not at load, and the last names are offered without it', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  await page.goto(SITE);
  await clickStart(page);
  await boardShown(page);
  await endGame(page);
  await page.reload();
  await page.waitForFunction(() => document.getElementById('IDC_PLAYER2_NAME').value !== '');
  assert.deepEqual([await page.getByLabel('Name - Spieler 1:').inputValue(),
                    await page.getByLabel('Name - Spieler 2:').inputValue()], ['Anna', 'Bert']);
  // The files have arrived by now; the game's script waits for the player (or a few idle seconds).
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => typeof window.createMox), 'undefined', 'the game script ran at load');
  await page.mouse.move(20, 20);
  await page.waitForFunction(() => typeof window.createMox === 'function');
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await boardShown(page);
  await context.close();
});

test('names changed while the game loads: the fields are held, and the game starts with the names of the click', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  let clicked;
  const click = new Promise((resolve) => { clicked = resolve; });
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  await page.route(/\/mox\.[0-9a-f]+\.data$/, async (route) => { await click; await released; await route.continue(); });
  await page.goto(SITE);
  await clickStart(page, 'Anna', 'Bert');
  clicked();
  await page.getByRole('progressbar').waitFor();
  for (const label of ['Name - Spieler 1:', 'Name - Spieler 2:']) {
    assert.equal(await page.getByLabel(label).isEditable(), false, `${label} held while loading`);
  }
  await page.getByLabel('Name - Spieler 1:').focus();
  await page.keyboard.press('End');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('Zora');
  release();
  await boardShown(page);
  assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(window.mox.module.FS.readFile('/mox/data/player.dat')))),
                   Buffer.from('Anna\r\nBert'));
  assert.match(await page.getByRole('status').first().innerText(), /^Das Spiel beginnt: Anna gegen Bert\./);
  await endGame(page);
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Anna');
  assert.equal(await page.getByLabel('Name - Spieler 1:').isEditable(), true, 'editable again after the game');
  await context.close();
});

test('a browser without WebAssembly and a page opened from disk are told what to do', async () => {
  for (const [what, open, expected] of [
    ['no WebAssembly', async (page) => {
      await page.addInitScript(() => { delete window.WebAssembly; });
      await page.goto(SITE);
    }, /kein WebAssembly.*WebAssembly in den Einstellungen des Browsers erlauben/s],
    ['file://', async (page) => {
      await page.goto('file://' + path.join(SITE_FOLDER, 'index.html'));
      // Told as soon as the page is there, before anything is tried.
      assert.match(await boxText(page), /als Datei geöffnet \(file:\/\/\).*über einen Webserver öffnen/s);
    }, /als Datei geöffnet \(file:\/\/\)/],
  ]) {
    const { context, page } = await openPage({ serviceWorkers: 'block' });
    await open(page);
    await clickStart(page);
    assert.match(await boxText(page), expected, what);
    assert.equal(await page.evaluate(() => window.mox.games), 0, what);
    assert.equal(await page.getByRole('button', { name: 'Spiel starten' }).isEnabled(), true, what);
    await context.close();
  }
});

test('without IndexedDB the game plays and says once that nothing is saved', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  await page.addInitScript(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  await page.goto(SITE);
  await clickStart(page);
  assert.match(await boxText(page), /keinen Speicher \(IndexedDB\).*läuft trotzdem.*nicht gespeichert/s);
  await boardShown(page);
  // The board has the keys again once the box is closed.
  await endGame(page);
  await clickStart(page);
  await boardShown(page);
  await page.waitForTimeout(500);
  assert.equal(await page.getByRole('dialog', { name: 'Fehler' }).isVisible(), false, 'told only once');
  await endGame(page);
  await context.close();
});

test('a storage entry the game cannot read is set aside, kept, and the game starts', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  await page.goto(SITE);
  await clickStart(page, 'Anna', 'Bert');
  await boardShown(page);
  await endGame(page);
  // data/player.dat's entry with a timestamp that is no date.
  await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/mox/data');
    open.onsuccess = () => {
      const store = open.result.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA');
      const get = store.get('/mox/data/player.dat');
      get.onsuccess = () => {
        const put = store.put({ ...get.result, timestamp: 'gestern' }, '/mox/data/player.dat');
        put.onsuccess = () => { open.result.close(); resolve(); };
        put.onerror = reject;
      };
    };
  }));
  await page.reload();
  await clickStart(page, 'Carla', 'Dora');
  await boardShown(page);
  assert.match(await boxText(page), /Eintrag beschädigt \(data\/player\.dat\).*beiseitegelegt/s);
  const kept = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('mox-set-aside');
    open.onsuccess = () => {
      const transaction = open.result.transaction(['entries']);
      const all = transaction.objectStore('entries').getAll();
      const keys = transaction.objectStore('entries').getAllKeys();
      transaction.oncomplete = () => resolve({ keys: keys.result, entries: all.result.map((e) => [e.timestamp, Array.from(e.contents)]) });
    };
  }));
  assert.equal(kept.keys.length, 1);
  assert.match(kept.keys[0], / \/mox\/data\/player\.dat$/);
  assert.deepEqual(kept.entries, [['gestern', Array.from(Buffer.from('Anna\r\nBert'))]]);
  const written = await page.evaluate(() => Array.from(window.mox.module.FS.readFile('/mox/data/player.dat')));
  assert.deepEqual(Buffer.from(written), Buffer.from('Carla\r\nDora'));
  await context.close();
});

test('a fault inside the game while it takes the names is told, and the next click starts a fresh game', async () => {
  const { context, page } = await openPage({ serviceWorkers: 'block' });
  await page.goto(SITE);
  // The module's memory overrun as a name too long for its stack once did it.
  await page.evaluate(async () => {
    const module = await window.mox.nextGame();
    module.ccall = () => { throw new WebAssembly.RuntimeError('memory access out of bounds'); };
  });
  await clickStart(page);
  assert.match(await boxText(page), /Namen konnten nicht gespeichert werden \(memory access out of bounds\).*noch einmal/s);
  assert.equal(await page.evaluate(() => window.mox.running), false);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await boardShown(page);
  await context.close();
});

// The site as the build makes it, from a copy of the page's sources with one mark in them.
function buildSite(folder, mark) {
  const web = mkdtempSync(path.join(tmpdir(), 'mox-web-src-'));
  try {
    cpSync(path.join(ROOT, 'web', 'emit_site.py'), path.join(web, 'emit_site.py'));
    cpSync(path.join(ROOT, 'web', 'page'), path.join(web, 'page'), { recursive: true });
    const page = path.join(web, 'page', 'page.js');
    writeFileSync(page, readFileSync(page, 'utf8') + `\nwindow.moxBuild = '${mark}';\n`);
    const index = path.join(web, 'page', 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', `<head>\n<meta name="mox-build" content="${mark}">`));
    execFileSync('python3', [path.join(web, 'emit_site.py'), ROOT, folder, GAME_BUILD]);
  } finally {
    rmSync(web, { recursive: true, force: true });
  }
}

test('a rebuilt site reaches a returning visitor by the second reload, whatever the gap, never mixed with the old one', async () => {
  // Reloads that let the new worker install, and reloads 1.5 s apart.
  for (const gap of [null, 1500]) await rebuiltSiteReaches(gap);
});

async function rebuiltSiteReaches(gap) {
  const folder = mkdtempSync(path.join(tmpdir(), 'mox-web-site-'));
  const server = await serve(folder);
  // Files last changed long ago, which the browser's HTTP cache takes as fresh for days.
  const age = (when) => { for (const n of readdirSync(folder)) utimesSync(path.join(folder, n), when, when); };
  buildSite(folder, 'alt');
  age(new Date('2025-01-01T00:00:00Z'));
  const { context, page } = await openPage();
  const builds = () => page.evaluate(() => [document.querySelector('meta[name="mox-build"]').content, window.moxBuild]);
  try {
    await page.goto(server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    assert.deepEqual(await builds(), ['alt', 'alt']);

    buildSite(folder, 'neu');
    age(new Date('2025-06-01T00:00:00Z'));
    const seen = [];
    for (let reload = 1; reload <= 2; reload++) {
      await page.reload();
      seen.push(await builds());
      if (gap !== null) {
        await page.waitForTimeout(gap);
        continue;
      }
      // The browser looks for a new worker at each visit; it is given the time to install
      // (its cache beside the last one's).
      for (let wait = 0; wait < 100; wait++) {
        if (await page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return registration && !registration.installing && !registration.waiting &&
                 (await caches.keys()).length === 2;
        })) break;
        await page.waitForTimeout(200);
      }
    }
    for (const [index, script] of seen) assert.equal(index, script, `one build per page: ${JSON.stringify(seen)}`);
    assert.deepEqual(seen[1], ['neu', 'neu'], `${gap ? gap + ' ms apart: ' : ''}the second reload shows the rebuilt site: ${JSON.stringify(seen)}`);
    // And the rebuilt page's game starts from the new worker's files.
    await clickStart(page);
    await boardShown(page);
  } finally {
    await context.close();
    server.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

// A PNG's width and height from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest names 192, 512 and maskable icons of those sizes, a description, and the page a noscript text', async () => {
  const manifest = JSON.parse(readFileSync(path.join(SITE_FOLDER, 'manifest.webmanifest'), 'utf8'));
  assert.ok(manifest.description && manifest.description.length > 10, 'a description');
  const bySize = (size, purpose = 'any') => manifest.icons.filter((i) => i.sizes === `${size}x${size}` && (i.purpose || 'any') === purpose);
  for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']]) {
    const [icon] = bySize(size, purpose);
    assert.ok(icon, `a ${size} px ${purpose} icon`);
    assert.deepEqual(pngSize(readFileSync(path.join(SITE_FOLDER, icon.src))), [size, size], icon.src);
  }
  // A maskable icon fills its square: no transparent corner for the phone's mask to show.
  const [maskable] = bySize(512, 'maskable');
  const { context, page } = await openPage({ javaScriptEnabled: false });
  await page.goto(SITE);
  assert.match(await page.locator('noscript, .noscript').first().innerText().catch(() => ''), /JavaScript/);
  await context.close();
  const check = await openPage();
  await check.page.goto(SITE);
  const cornerAlpha = await check.page.evaluate(async (src) => {
    const picture = await createImageBitmap(await (await fetch(src)).blob());
    const canvas = new OffscreenCanvas(picture.width, picture.height);
    const context = canvas.getContext('2d');
    context.drawImage(picture, 0, 0);
    return [[0, 0], [511, 0], [0, 511], [511, 511]].map(([x, y]) => context.getImageData(x, y, 1, 1).data[3]);
  }, maskable.src);
  assert.deepEqual(cornerAlpha, [255, 255, 255, 255]);
  const cdp = await check.context.newCDPSession(check.page);
  assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
  await check.context.close();
});
