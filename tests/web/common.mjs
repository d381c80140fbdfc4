// What the browser tests share: Debian's Chromium, a page of its own per device, the game's
// transcript, the board's pixels against the native game's frames, and clicks on the board.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, cpSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const SITE = process.env.MOX_SITE_URL;
const REFERENCE = process.env.MOX_WEB_REFERENCE;  // the native web_reference tool
const GAME_FOLDER = process.env.MOX_GAME_FOLDER;  // the native staged game folder

// 2026-01-01 00:00:06 UTC: with this time as the seed the first game has a blue field
// (player 1's first roll), a red field, and player 1 winning after seven rolls.
export const SEEDED = Date.UTC(2026, 0, 1, 0, 0, 6);
// The page's seed mixes the clock with crypto.getRandomValues; with these at zero the seed is
// the clock's alone, so a page given SEEDED as its time rolls the known dice.
export async function knownDice(page) {
  await page.addInitScript(() => { crypto.getRandomValues = (array) => array.fill(0); });
}
// Opens the site with the known dice: the clock held still at SEEDED until the game has taken
// it as its seed, then run on for each roll.
export async function gotoSeeded(page) {
  await knownDice(page);
  await page.clock.install({ time: SEEDED - 1000 });
  await page.clock.pauseAt(SEEDED);
  await page.goto(SITE);
}
export const ROLL_AND_EFFECTS_MS = 4000;  // a roll 1.1 s, a field effect 2.7 s
// The board's places as the built page holds them, read from game/board_layout.h.
const layout = JSON.parse(/<script type="application\/json" id="board-layout">(.*?)<\/script>/s
  .exec(readFileSync(path.join(process.env.MOX_SITE_FOLDER, 'index.html'), 'utf8'))[1]);
export const DIE_BUTTON = { x: layout.dieButton.x, y: layout.dieButton.y,
                            w: layout.dieButton.width, h: layout.dieButton.height };
// The middle of the winner picture's "Neues Spiel".
export const NEW_GAME = { x: layout.newGameButton.x + layout.newGameButton.width / 2,
                          y: layout.newGameButton.y + layout.newGameButton.height / 2 };
// The middle of its "Beenden".
export const QUIT = { x: layout.quitButton.x + layout.quitButton.width / 2,
                      y: layout.quitButton.y + layout.quitButton.height / 2 };

const LAUNCH = {
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};
let browser;
before(async () => {
  browser = await chromium.launch(LAUNCH);
});
after(async () => browser && browser.close());

// A device: a context with storage of its own and one page.
export async function openPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  return { context, page };
}

// A device whose browser profile holds these preferences (a minimum font size, say), in a
// browser of its own; closing the context removes the profile.
export async function openProfile(preferences, options = {}) {
  const folder = mkdtempSync(path.join(tmpdir(), 'mox-profile-'));
  mkdirSync(path.join(folder, 'Default'));
  writeFileSync(path.join(folder, 'Default', 'Preferences'), JSON.stringify(preferences));
  const context = await chromium.launchPersistentContext(folder, {
    ...LAUNCH, viewport: { width: 1280, height: 800 }, ...options });
  // The browser may still be writing its profile as it closes.
  context.on('close', () => {
    try { rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }); } catch {}
  });
  const page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  return { context, page };
}

// The transcript's lines, each exactly as the game printed it, shown or folded away (where
// innerText would run them together).
export function lines(page) {
  return page.locator('[role="log"] > div').evaluateAll((rows) => rows.map((r) => r.textContent));
}

export async function waitForLine(page, text, count = 1, timeout = 20000) {
  await page.waitForFunction(([t, n]) =>
    [...document.querySelectorAll('[role="log"] > div')].filter((d) => d.textContent === t).length >= n,
    [text, count], { timeout });
}

export async function startGame(page, first = 'Anna', second = 'Bert') {
  await page.getByLabel('Name - Spieler 1:').fill(first);
  await page.getByLabel('Name - Spieler 2:').fill(second);
  const games = await page.evaluate(() => window.mox.games);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await page.waitForFunction((before) => window.mox.games > before, games);
  await waitForLine(page, 'Start');
  await page.waitForFunction(() => window.mox.frames > 0);
}

// The board's pixels as RGB, whatever size the page shows it at.
export async function boardPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.querySelector('#board canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, 800, 600).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// data/player.dat as the native launcher writes it for two names.
export function nativePlayerFile(names) {
  const folder = mkdtempSync(path.join(tmpdir(), 'mox-web-'));
  try {
    execFileSync(REFERENCE, ['players', path.join(folder, 'player.dat'), ...names]);
    return readFileSync(path.join(folder, 'player.dat'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The native game's frame after the same die results, for the same names.
export function nativeFrame(names, dice) {
  const folder = mkdtempSync(path.join(tmpdir(), 'mox-web-'));
  try {
    cpSync(GAME_FOLDER, folder, { recursive: true, dereference: true });
    execFileSync(REFERENCE, ['players', path.join(folder, 'data/player.dat'), ...names]);
    execFileSync(REFERENCE, ['frame', folder, path.join(folder, 'frame.rgb'), ...dice.map(String)],
                 { stdio: 'ignore' });
    return readFileSync(path.join(folder, 'frame.rgb'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

export function assertSameFrame(actual, expected, what) {
  assert.equal(actual.length, expected.length);
  let differing = 0;
  for (let i = 0; i < actual.length; i += 3) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] || actual[i + 2] !== expected[i + 2]) differing++;
  }
  assert.equal(differing, 0, `${what}: ${differing} pixels differ from the native frame`);
}

export async function diceSoFar(page) {
  return (await lines(page)).map((l) => /^Es wurde eine (\d) gewuerfelt$/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
}

// Where a board pixel is seen on the page: the middle of its scaled square, inside any
// border the canvas may have.
export async function boardPoint(page, x, y) {
  const shown = await page.locator('#board canvas').evaluate((canvas) => {
    const box = canvas.getBoundingClientRect();
    return { x: box.left + canvas.clientLeft, y: box.top + canvas.clientTop,
             width: canvas.clientWidth, height: canvas.clientHeight };
  });
  return { x: shown.x + (x + 0.5) * shown.width / 800, y: shown.y + (y + 0.5) * shown.height / 600 };
}

export async function clickBoard(page, x, y) {
  const p = await boardPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}
