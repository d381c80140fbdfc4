// What the online browser tests share: the real server, started here on a free port (in a
// process group of its own, so that it can be killed hard and started again with the same
// command), devices that record what their pages send, a room opened by two of them, and
// rolls played to their end on every device.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ROLL_AND_EFFECTS_MS, DIE_BUTTON, openPage, lines, waitForLine, clickBoard } from './common.mjs';

export const STATIC_SITE = process.env.MOX_SITE_URL;
const SERVER = process.env.MOX_SERVER;          // the server program
const SITE_FOLDER = process.env.MOX_SITE_FOLDER;
const GAME_ROOT = process.env.MOX_ROOT;         // the folder with the board's data/
export const RECONNECTED_MS = 30000;  // the page's backoff tries again at least every 10 s

export let port;
let storeFolder;
let server = null;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port: chosen } = probe.address();
      probe.close(() => resolve(chosen));
    });
    probe.on('error', reject);
  });
}

// In a process group of its own, so that a kill reaches the whole server at once. Every
// device here comes from one address, and a browser holds up to six connections to a site
// besides its WebSocket: three devices would pass the server's default of 16 an address.
export async function startServer() {
  server = spawn(SERVER, ['--port', String(port), '--site', SITE_FOLDER, '--game', GAME_ROOT,
                          '--store', path.join(storeFolder, 'rooms.sqlite'), '--per-address', '64'],
                 { detached: true, stdio: ['ignore', 'ignore', 'inherit'] });
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/api/room`)).ok) return;
    } catch (error) { /* not listening yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the server did not start');
}

// After a test that killed the server, whatever it found.
export async function ensureServer() {
  if (!server) await startServer();
}

export async function killServer(signal) {
  const gone = new Promise((resolve) => server.once('exit', resolve));
  process.kill(-server.pid, signal);
  await gone;
  server = null;
}

before(async () => {
  port = await freePort();
  storeFolder = mkdtempSync(path.join(tmpdir(), 'mox-online-'));
  await startServer();
});
after(async () => {
  if (server) await killServer('SIGTERM');
  rmSync(storeFolder, { recursive: true, force: true });
});

export const site = () => `http://127.0.0.1:${port}/`;

// A device, with the messages its page sends to the server.
export async function device(options = {}) {
  const { context, page } = await openPage(options);
  const sent = [];
  page.on('websocket', (socket) => socket.on('framesent', (frame) => {
    try {
      sent.push(JSON.parse(frame.payload));
    } catch (error) { /* not ours */ }
  }));
  return { context, page, sent };
}

export const statusOf = (page) => page.locator('#online-status').textContent();
export const boardName = (page) => page.locator('#board canvas').getAttribute('aria-label');
export const lastParagraph = async (page) => (await page.locator('#narration p').allTextContents()).at(-1);
export const roomOf = (page) => page.evaluate(() => window.mox.online && window.mox.online());

// The inviter opens a room and the friend joins it through the link: both boards show.
export async function openRoom(inviter, friend, names) {
  await inviter.page.goto(site());
  await inviter.page.getByLabel('Name - Spieler 1:').fill(names[0]);
  await inviter.page.getByRole('button', { name: 'Online spielen' }).click();
  const link = inviter.page.getByLabel('Einladungslink');
  await link.waitFor();
  await inviter.page.waitForFunction(() => /#room=[0-9a-f]{32}$/.test(document.getElementById('invitation-link').value));
  const address = await link.inputValue();
  assert.equal(await link.isEditable(), false, 'the link is read-only');
  assert.match(await statusOf(inviter.page), /Warte auf deinen Freund/);

  await friend.page.goto(address);
  const first = friend.page.getByLabel('Name - Spieler 1:');
  await friend.page.waitForFunction((name) => document.getElementById('IDC_PLAYER1_NAME').value === name, names[0]);
  assert.equal(await first.isEditable(), false, "the inviter's name cannot be changed");
  // The invitation names the inviter as text, never as markup.
  assert.ok((await statusOf(friend.page)).includes(names[0]));
  assert.equal(await friend.page.locator('#online-status *').count(), 0);
  assert.equal(await friend.page.getByLabel('Name - Spieler 2:').inputValue(), '');
  await friend.page.getByLabel('Name - Spieler 2:').fill(names[1]);
  await friend.page.getByRole('button', { name: 'Spiel starten' }).click();
  for (const { page } of [inviter, friend]) {
    await waitForLine(page, 'Start');
    await page.waitForFunction(() => window.mox.frames > 0);
  }
  return address;
}

// The lines that end a move, after any field effect: "Player 1 auf 7: 312, 188".
export const reports = async (page) => (await lines(page)).filter((l) => / auf \d+: /.test(l)).length;

// The seat on turn clicks the die; resolves with the room's rolls once both devices have
// played the roll to its end.
export async function roll(devices, onTurn) {
  const before = await Promise.all(devices.map(({ page }) => reports(page)));
  await clickBoard(onTurn.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  for (const [i, { page }] of devices.entries()) {
    await page.waitForFunction((n) => [...document.querySelectorAll('[role="log"] > div')]
      .filter((d) => / auf \d+: /.test(d.textContent)).length > n, before[i], { timeout: ROLL_AND_EFFECTS_MS * 4 });
  }
  // The pass after the move draws its frame.
  await devices[0].page.waitForTimeout(200);
  return (await roomOf(devices[0].page)).dice;
}

export const won = async (page) => (await lines(page)).some((l) => / hat gewonnen$/.test(l));
export const rollsSent = (d) => d.sent.filter((m) => m.t === 'roll').length;

