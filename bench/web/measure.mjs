// One round of the page's figures in headless Chromium, alternated with the floor: page load
// to the first frame of the game and of the floor page, and the time of one roll. Prints JSON.
// Usage: node measure.mjs BASE_URL ROUNDS
import { createRequire } from 'node:module';
const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const [base, rounds] = [process.argv[2], Number(process.argv[3] || 3)];
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function fresh() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  return { context, page: await context.newPage() };
}

async function gameFirstFrame() {
  const { context, page } = await fresh();
  // The names typed and the game started as soon as the dialog is there, without the
  // round trips of driving the page from here.
  await page.addInitScript(() => window.addEventListener('DOMContentLoaded', () => {
    for (const [id, name] of [['IDC_PLAYER1_NAME', 'Anna'], ['IDC_PLAYER2_NAME', 'Bert']]) {
      const field = document.getElementById(id);
      field.value = name;
      field.dispatchEvent(new Event('input'));
    }
    document.getElementById('IDC_START_GAME').click();
  }));
  await page.goto(base + 'site/');
  const at = await page.waitForFunction(() => window.mox.firstFrameAt).then((h) => h.jsonValue());
  // Where the time goes: the page's scripts run, the game's main starts.
  const parts = await page.evaluate(() => ({
    scripts: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    main: Number(document.querySelector('[role=log] > div').dataset.at),
  }));
  // One roll: from "wuerfeln..." to its result, as the game prints them.
  const box = await page.locator('#board canvas').boundingBox();
  await page.mouse.click(box.x + 680 * box.width / 800, box.y + 240 * box.height / 600);
  await page.waitForFunction(() => [...document.querySelectorAll('[role=log] > div')].some((d) => d.textContent.startsWith('Es wurde eine')));
  const roll = await page.evaluate(() => {
    const rows = [...document.querySelectorAll('[role=log] > div')];
    const start = rows.find((d) => d.textContent === 'wuerfeln...');
    const end = rows.find((d) => d.textContent.startsWith('Es wurde eine'));
    return end.dataset.at - start.dataset.at;
  });
  await context.close();
  return { at, roll, ...parts };
}

async function floorFirstFrame() {
  const { context, page } = await fresh();
  await page.goto(base + 'floor/floor.html');
  const at = await page.waitForFunction(() => window.firstFrameAt).then((h) => h.jsonValue());
  await context.close();
  return at;
}

const result = { game: [], floor: [], roll: [], scripts: [], main: [] };
for (let i = 0; i < rounds; i++) {
  const game = await gameFirstFrame();
  result.game.push(game.at);
  result.roll.push(game.roll);
  result.scripts.push(game.scripts);
  result.main.push(game.main);
  result.floor.push(await floorFirstFrame());
}
await browser.close();
console.log(JSON.stringify(result));
