// From the click on "Spiel starten" to the board, on a first visit over emulated links
// (Chromium's network emulation: throughput and latency per request), the click coming as
// soon as the dialog is there, so that every file of the game is still to come. Also the
// bytes the first visit moved. Prints JSON: per link, the times of each round in ms.
// Usage: node slow_links.mjs SITE_URL ROUNDS
import { chromium } from 'playwright-core';
import { startAtDialog } from './start_at_dialog.mjs';

const [site, rounds] = [process.argv[2], Number(process.argv[3] || 3)];
const LINKS = {
  '1.6 Mbit/s, 150 ms': { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
  '9 Mbit/s, 80 ms': { latency: 80, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 },
};

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function round(link) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, serviceWorkers: 'block' });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.addInitScript(startAtDialog);
  await page.goto(site);
  await page.waitForFunction(() => window.mox.firstFrameAt, null, { timeout: 60000, polling: 50 });
  const times = await page.evaluate(() => ({
    dialog: window.clickAt, board: window.mox.firstFrameAt - window.clickAt,
  }));
  await context.close();
  return { ...times, bytes };
}

const result = {};
for (let i = 0; i < rounds; i++) {
  for (const [name, link] of Object.entries(LINKS)) {
    (result[name] ||= []).push(await round(link));
  }
}
await browser.close();
console.log(JSON.stringify(result));
