// The README's pictures of the page: node screenshots.mjs SITE_URL DOCS_FOLDER
// (with the site served, e.g. by scripts/web.sh).
import { chromium } from 'playwright-core';
import path from 'node:path';

const [site, docs] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
await page.clock.install({ time: Date.UTC(2026, 0, 1, 0, 0, 6) });
await page.clock.pauseAt(Date.UTC(2026, 0, 1, 0, 0, 6));
await page.goto(site);
await page.getByLabel('Name - Spieler 1:').fill('Anna');
await page.getByLabel('Name - Spieler 2:').fill('Bert');
await page.locator('#launcher').screenshot({ path: path.join(docs, 'web-launcher.png') });
await page.getByRole('button', { name: 'Spiel starten' }).click();
await page.waitForFunction(() => window.mox.frames > 0);
const box = await page.locator('#board canvas').boundingBox();
for (let roll = 0; roll < 2; roll++) {
  await page.mouse.click(box.x + 680 * box.width / 800, box.y + 240 * box.height / 600);
  await page.clock.runFor(4000);
}
await page.screenshot({ path: path.join(docs, 'web.png') });
await browser.close();
