// A download stopped mid-file, then the server answering again: a relay in front of the site
// passes the first response for the game's package up to 100 KB and then holds it, open and
// silent; the page tells the stall (its 15 s run on Playwright's clock), and from the click on
// "Noch einmal versuchen", when the relay lets every new request through, to the board's first
// frame is timed. Prints JSON: each round's milliseconds and their median.
// Usage: node stall_retry.mjs SITE_URL [ROUNDS]
import { chromium } from 'playwright-core';
import { stallingRelay } from '../../tests/web/stalling_relay.mjs';

const site = process.argv[2];
const rounds = Number(process.argv[3] || 5);
const STOP_AFTER = 100 * 1024;
const PACKAGE = /\/mox\.[0-9a-f]+\.data /;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function round() {
  const relay = await stallingRelay(site, PACKAGE, STOP_AFTER);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  try {
    await page.clock.install();
    await page.goto(relay.url);
    await page.getByLabel('Name - Spieler 1:').fill('Anna');
    await page.getByLabel('Name - Spieler 2:').fill('Bert');
    await page.getByRole('button', { name: 'Spiel starten' }).click();
    await page.waitForFunction(() => Number(document.getElementById('loading').getAttribute('aria-valuenow')) > 100 * 1024);
    await page.clock.runFor(16000);
    const retry = page.getByRole('button', { name: 'Noch einmal versuchen' });
    await retry.waitFor();
    const start = performance.now();
    await retry.click();
    await page.waitForFunction(() => window.mox.frames > 0, null, { timeout: 60000, polling: 10 });
    return Math.round(performance.now() - start);
  } finally {
    await context.close();
    relay.stop();
  }
}

const times = [];
for (let i = 0; i < rounds; i++) times.push(await round());
await browser.close();
const sorted = [...times].sort((a, b) => a - b);
console.log(JSON.stringify({ rounds: times, median: sorted[Math.floor(sorted.length / 2)] }));
