// A first visit with the service worker at work, through a relay that counts and slows every
// byte (Chromium's network emulation slows the page's own fetches but not its worker's): from
// the click on "Spiel starten" (as soon as the dialog is there) to the board, and the bytes
// moved once the worker has kept the site. The relay delays each direction by half the round
// trip and lets the bytes through at the link's rate, all connections sharing it.
// Prints JSON: per site, each round's { board: ms, bytes }.
// Usage: node first_visit.mjs ROUNDS NAME=URL...
import { createServer, connect } from 'node:net';
import { chromium } from 'playwright-core';
import { startAtDialog } from './start_at_dialog.mjs';

const rounds = Number(process.argv[2] || 3);
const sites = process.argv.slice(3).map((arg) => arg.split(/=(.*)/s).slice(0, 2));
const LINK = { roundTripMs: 150, down: 1.6e6 / 8, up: 750e3 / 8 };  // Lighthouse's mobile link
const PIECE = 16 * 1024;

// One direction of the link: one queue, in which pieces leave in order at the link's rate,
// half a round trip late, and an end after the pieces before it (timers of their own could
// overtake each other).
function direction(bytesPerSecond) {
  let free = 0;
  const queue = [];
  let timer = null;
  const pump = () => {
    timer = null;
    while (queue.length && queue[0].due <= performance.now()) queue.shift().act();
    if (queue.length) timer = setTimeout(pump, Math.max(0, queue[0].due - performance.now()));
  };
  const later = (bytes, act) => {
    const now = performance.now();
    free = Math.max(now, free) + bytes * 1000 / bytesPerSecond;
    queue.push({ due: free + LINK.roundTripMs / 2, act });
    if (!timer) timer = setTimeout(pump, Math.max(0, queue[0].due - now));
  };
  return {
    send(chunk, socket) {
      for (let at = 0; at < chunk.length; at += PIECE) {
        const piece = chunk.subarray(at, at + PIECE);
        later(piece.length, () => socket.destroyed || socket.write(piece));
      }
    },
    end(socket) { later(0, () => socket.destroyed || socket.end()); },
  };
}

async function slowRelay(target) {
  const { port } = new URL(target);
  const down = direction(LINK.down);
  const up = direction(LINK.up);
  let bytes = 0;
  const sockets = new Set();
  const relay = createServer((client) => {
    const upstream = connect(Number(port), '127.0.0.1');
    sockets.add(client).add(upstream);
    upstream.on('data', (chunk) => { bytes += chunk.length; down.send(chunk, client); });
    client.on('data', (chunk) => up.send(chunk, upstream));
    upstream.on('end', () => down.end(client));
    client.on('end', () => up.end(upstream));
    const close = () => { client.destroy(); upstream.destroy(); };
    client.on('error', close);
    upstream.on('error', close);
  });
  await new Promise((resolve) => relay.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${relay.address().port}/`, bytes: () => bytes,
    stop: () => { for (const s of sockets) s.destroy(); relay.close(); },
  };
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function round(site) {
  const relay = await slowRelay(site);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.on('requestfailed', (r) => console.error(`${site}: ${r.url()} failed: ${r.failure().errorText}`));
  await page.addInitScript(startAtDialog);
  try {
    await page.goto(relay.url);
    await page.waitForFunction(() => window.mox.firstFrameAt, null, { timeout: 60000, polling: 50 });
    const board = await page.evaluate(() => window.mox.firstFrameAt - window.clickAt);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.waitForTimeout(3000);
    return { board: Math.round(board), bytes: relay.bytes() };
  } catch (error) {
    return { error: error.message.split('\n')[0] };
  } finally {
    await context.close();
    relay.stop();
  }
}

const result = {};
for (let i = 0; i < rounds; i++) {
  for (const [name, url] of sites) (result[name] ||= []).push(await round(url));
}
await browser.close();
console.log(JSON.stringify(result));
