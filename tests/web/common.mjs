// What the browser tests share: Debian's Chromium through playwright-core, the site run.sh
// serves, the game's transcript and the board's coordinates on the page.
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const SITE = process.env.MOX_SITE_URL;
// 2026-01-01 00:00:06 UTC: with this time as the seed the first game has a blue field
// (player 1's first roll), a red field, and player 1 winning after seven rolls.
export const SEEDED = Date.UTC(2026, 0, 1, 0, 0, 6);
export const ROLL_AND_EFFECTS_MS = 4000;  // a roll 1.1 s, a field effect 2.7 s

// One Chromium for each test file.
let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => browser && browser.close());

export async function openPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  return { context, page };
}

// The transcript's lines, each exactly as the game printed it, shown or folded away (where
// innerText would run them together).
export function lines(page) {
  return page.locator('[role="log"] > div').evaluateAll((rows) => rows.map((r) => r.textContent));
}

export async function waitForLine(page, text, count = 1) {
  await page.waitForFunction(([t, n]) =>
    [...document.querySelectorAll('[role="log"] > div')].filter((d) => d.textContent === t).length >= n,
    [text, count], { timeout: 20000 });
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
