// The online session as players meet it, in Debian's Chromium against the real server: the
// friend's new invitation, a seat that moved to another tab and back, "Spiel starten" while
// waiting (online and offline), the status line in an outage and with the friend away, the
// seat link kept apart and out of the history, "Meine Spiele", and the notice of one's turn.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ROLL_AND_EFFECTS_MS, DIE_BUTTON, openPage, waitForLine, clickBoard } from './common.mjs';
import {
  STATIC_SITE, RECONNECTED_MS, startServer, ensureServer, killServer, site, device, statusOf, roomOf, openRoom, roll,
} from './online_common.mjs';

const status = (page, pattern) => page.waitForFunction((source) =>
  new RegExp(source).test(document.getElementById('online-status').textContent), pattern.source);
const close = async (...devices) => { for (const d of devices) await d.context.close(); };

// The way back to the names, asked and confirmed.
async function leaveGame(d) {
  await d.page.getByRole('button', { name: 'Zurück zu den Namen' }).click();
  await d.page.getByRole('dialog', { name: /Spiel verlassen\?/ }).getByRole('button', { name: 'Spiel verlassen' }).click();
  await d.page.getByRole('button', { name: 'Spiel starten' }).waitFor();
}

test("the friend's Neu einladen invites under the friend's own name", async () => {
  const anna = await device();
  const bert = await device();
  await openRoom(anna, bert, ['Anna', 'Bert']);
  await leaveGame(anna);
  await status(bert.page, /^Anna hat das Spiel verlassen/);
  await bert.page.getByRole('button', { name: 'Neu einladen' }).click();
  await bert.page.waitForFunction(() => /#room=[0-9a-f]{32}$/.test(document.getElementById('invitation-link').value) &&
                                        document.getElementById('invitation').offsetParent !== null);
  assert.equal(await bert.page.getByLabel('Name - Spieler 1:').inputValue(), 'Bert');
  const link = await bert.page.getByLabel('Einladungslink').inputValue();
  const cara = await device();
  await cara.page.goto(link);
  await status(cara.page, /^Bert lädt dich zum Spiel ein/);
  assert.equal(await cara.page.getByLabel('Name - Spieler 1:').inputValue(), 'Bert');
  await close(anna, bert, cara);
});

test('a seat that moved to another tab says so, leaves a working dialog, and comes back with Hier weiterspielen', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['Anna', 'Bert']);
  await roll([anna, bert], anna);
  const other = await bert.context.newPage();
  await other.goto(address);
  await other.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  await status(bert.page, /anderen Fenster/);
  const takeBack = bert.page.getByRole('button', { name: 'Hier weiterspielen' });
  await takeBack.waitFor();
  // The dialog works as ever: the way back is not asked (the seat is not this page's now),
  // "Online spielen" can be pressed, and "Spiel starten" plays at one screen.
  await bert.page.getByRole('button', { name: 'Zurück zu den Namen' }).click();
  await bert.page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  assert.equal(await bert.page.getByRole('button', { name: 'Online spielen' }).isEnabled(), true);
  await bert.page.getByLabel('Name - Spieler 1:').fill('Cara');
  await bert.page.getByLabel('Name - Spieler 2:').fill('Dora');
  await bert.page.getByRole('button', { name: 'Spiel starten' }).click();
  await bert.page.waitForFunction(() => window.mox.running && window.mox.room === null && window.mox.frames > 0);
  assert.equal(await takeBack.isVisible(), true, 'still offered beside a game at one screen');

  // Taken back: this tab plays the seat again, the other one is told.
  await takeBack.click();
  await bert.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 &&
                                        window.mox.online().connected && window.mox.frames > 0 &&
                                        window.MoxNarration.state().dice.length === 1, null, { timeout: 20000 });
  await status(other, /anderen Fenster/);
  assert.equal(await other.getByRole('button', { name: 'Hier weiterspielen' }).isVisible(), true);
  await roll([anna, bert], bert);
  // A seat taken by a device elsewhere (its own seat link) is not offered back here.
  const seatLink = await bert.page.locator('#seat-link-field').inputValue();
  const phone = await device();
  await phone.page.goto(seatLink);
  await phone.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  await status(bert.page, /anderen Gerät/);
  assert.equal(await bert.page.getByRole('button', { name: 'Hier weiterspielen' }).isVisible(), false);
  await close(anna, bert, phone);
});

test('Spiel starten while waiting says why; Nicht mehr warten is there online and offline, and the game at one screen starts', async () => {
  const anna = await device();
  await anna.page.goto(site());
  await anna.page.evaluate(() => navigator.serviceWorker.ready);
  await anna.page.reload();
  await anna.page.evaluate(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null));
  await anna.page.getByLabel('Name - Spieler 1:').fill('Anna');
  await anna.page.getByRole('button', { name: 'Online spielen' }).click();
  await status(anna.page, /Warte auf deinen Freund/);
  await anna.page.getByLabel('Name - Spieler 2:').fill('Bert');
  await anna.page.getByRole('button', { name: 'Spiel starten' }).click();
  await status(anna.page, /sobald dein Freund über den Einladungslink kommt/);
  assert.equal(await anna.page.getByRole('button', { name: 'Nicht mehr warten' }).isVisible(), true);

  // Offline and reloaded: still a way out, and then the game at one screen.
  await anna.context.setOffline(true);
  await anna.page.reload();
  await status(anna.page, /offline/);
  await anna.page.getByLabel('Name - Spieler 1:').fill('Anna');
  await anna.page.getByLabel('Name - Spieler 2:').fill('Bert');
  await anna.page.getByRole('button', { name: 'Spiel starten' }).click();
  await status(anna.page, /Nicht mehr warten/);
  await anna.page.getByRole('button', { name: 'Nicht mehr warten' }).click();
  assert.equal(await anna.page.getByRole('button', { name: 'Online spielen' }).isEnabled(), true);
  await anna.page.getByLabel('Name - Spieler 1:').fill('Anna');
  await anna.page.getByRole('button', { name: 'Spiel starten' }).click();
  await waitForLine(anna.page, 'Start');
  assert.equal(await anna.page.evaluate(() => window.mox.room), null);
  await close(anna);
});

test('the status line never names a turn while not connected, and tells the player on turn that the friend is away', async () => {
  const anna = await device();
  const bert = await device();
  await openRoom(anna, bert, ['Anna', 'Bert']);
  // Every text the line shows, with whether the page was connected then.
  await anna.page.evaluate(() => {
    window.statusSeen = [];
    new MutationObserver(() => window.statusSeen.push([document.getElementById('online-status').textContent,
                                                       window.mox.online().connected]))
      .observe(document.getElementById('online-status'), { childList: true, characterData: true, subtree: true });
  });
  // The server dies while Anna's roll is on its way and its animation plays.
  await clickBoard(anna.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await anna.page.waitForFunction(() => window.MoxNarration.state().rolling === 1 || window.MoxNarration.state().dice.length === 1);
  await killServer('SIGKILL');
  try {
    await anna.page.waitForFunction(() => !window.mox.online().connected);
    await anna.page.waitForTimeout(ROLL_AND_EFFECTS_MS);
    const whileDown = (await anna.page.evaluate(() => window.statusSeen)).filter(([, connected]) => !connected);
    assert.ok(whileDown.length > 0);
    for (const [text] of whileDown) assert.doesNotMatch(text, /am Zug/, `"${text}" while not connected`);
  } finally {
    await ensureServer();
  }
  for (const { page } of [anna, bert]) await page.waitForFunction(() => window.mox.online().connected, null, { timeout: RECONNECTED_MS });

  // Bert goes away on his turn, then comes back; Anna's turn with Bert away is hers to play.
  const dice = (await roomOf(anna.page)).dice;
  if (dice.length === 0) await roll([anna, bert], anna);
  await anna.page.waitForFunction(() => window.MoxNarration.state().dice.length === 1);
  await bert.context.setOffline(true);
  await status(anna.page, /^Bert ist am Zug\. Bert ist gerade nicht verbunden/);
  await bert.context.setOffline(false);
  await bert.page.waitForFunction(() => window.mox.online().connected, null, { timeout: RECONNECTED_MS });
  await roll([anna, bert], bert);
  await bert.context.setOffline(true);
  await status(anna.page, /^Du bist am Zug\. Bert ist gerade nicht verbunden\.$/);
  await roll([anna], anna);
  await close(anna, bert);
});

test('the seat link is set apart for one\'s own devices, stored fresh after every resume, and never in the history', async () => {
  const anna = await device();
  const bert = await device();
  const received = [];
  bert.page.on('websocket', (socket) => socket.on('framereceived', (frame) => {
    try { received.push(JSON.parse(frame.payload)); } catch (error) { /* not ours */ }
  }));
  await anna.page.goto(site());
  await anna.page.getByLabel('Name - Spieler 1:').fill('Anna');
  await anna.page.getByRole('button', { name: 'Online spielen' }).click();
  await anna.page.waitForFunction(() => /#room=[0-9a-f]{32}$/.test(document.getElementById('invitation-link').value));
  // While waiting, only the friend's link is open to copy; one's own is folded under its own
  // heading, for one's own devices.
  const own = anna.page.locator('#seat-link');
  assert.equal(await own.locator('summary').textContent(), 'Auf einem anderen Gerät von dir weiterspielen');
  assert.equal(await anna.page.locator('#seat-link-copy').isVisible(), false);
  assert.equal(await anna.page.getByRole('button', { name: 'Link kopieren', exact: true }).isVisible(), true);
  await own.locator('summary').click();
  assert.match(await anna.page.getByLabel('Dein Link zum Weiterspielen').inputValue(), /&seat=/);
  assert.match(await own.textContent(), /nicht für deinen Freund/);
  const address = await anna.page.getByLabel('Einladungslink').inputValue();
  await bert.page.goto(address);
  await bert.page.getByLabel('Name - Spieler 2:').fill('Bert');
  await bert.page.getByRole('button', { name: 'Spiel starten' }).click();
  await bert.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2);

  // After every seat the server grants, the browser holds that very token.
  await bert.page.reload();
  await bert.page.waitForFunction(() => window.mox.online() && window.mox.online().connected && window.mox.online().seat === 2);
  const seats = received.filter((m) => m.t === 'seat');
  assert.equal(seats.length, 2);
  const room = /#room=([0-9a-f]{32})/.exec(address)[1];
  const token = seats.at(-1).token;
  assert.equal(await bert.page.evaluate((id) => localStorage.getItem('mox-room-' + id), room), token);
  assert.match(await bert.page.locator('#seat-link-field').inputValue(), new RegExp(`&seat=${token}$`));

  // Opened elsewhere, the link is taken in before the page has an entry of its own.
  const phone = await device();
  await phone.page.goto(await bert.page.locator('#seat-link-field').inputValue());
  const cdp = await phone.context.newCDPSession(phone.page);
  const { entries } = await cdp.send('Page.getNavigationHistory');
  assert.deepEqual(entries.map((e) => e.url).filter((url) => url.includes('seat=')), [], 'no entry of the tab holds the token');
  assert.equal(entries.at(-1).url, address);
  await phone.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  await close(anna, bert, phone);
});

test('Meine Spiele lists the games this browser plays, with the friend and whose turn, continues one, and lets a left one go', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['Anna', 'Bert']);
  await roll([anna, bert], anna);
  await anna.page.goto(site());
  const entry = anna.page.locator('#my-games-list .my-game');
  await entry.waitFor();
  assert.equal(await entry.count(), 1);
  const text = await entry.textContent();
  assert.match(text, /^Gegen Bert/);
  const summary = await anna.page.evaluate((id) => window.MoxConnection.peek(id, 4000), /#room=([0-9a-f]{32})/.exec(address)[1]);
  if ('turn' in summary) assert.match(text, /Bert ist am Zug · letzter Wurf (gerade eben|vor einer Minute)$/);
  await entry.click();
  await anna.page.waitForFunction(() => window.mox.online() && window.mox.online().connected && window.mox.frames > 0 &&
                                        window.MoxNarration.state().dice.length === 1);
  await roll([anna, bert], bert);

  await leaveGame(bert);
  await status(anna.page, /^Bert hat das Spiel verlassen/);
  if (!('left' in summary)) return close(anna, bert);  // this server does not say who left yet
  await anna.page.goto(site());
  await entry.waitFor();
  assert.match(await entry.textContent(), /Bert hat es verlassen/);
  await anna.page.getByRole('button', { name: /^Von der Liste nehmen: Gegen Bert/ }).click();
  assert.equal(await anna.page.locator('#my-games').isVisible(), false);
  await anna.page.reload();
  await anna.page.waitForTimeout(1000);
  assert.equal(await anna.page.locator('#my-games').isVisible(), false, 'taken off for good');
  await close(anna, bert);
});

test('without the server Meine Spiele is not shown', async () => {
  const { context, page } = await openPage();
  await page.goto(STATIC_SITE);
  await page.evaluate(() => localStorage.setItem('mox-room-' + 'e'.repeat(32), 'f'.repeat(32)));
  await page.reload();
  await page.waitForTimeout(1500);
  assert.equal(await page.locator('#my-games').isVisible(), false);
  await context.close();
});

// A device whose tab can be hidden and whose notifications are counted.
async function noticedDevice(permission) {
  const d = await device();
  if (permission) await d.context.grantPermissions(['notifications']);
  await d.page.addInitScript(() => {
    window.hidden = false;
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (window.hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => window.hidden });
    window.notices = [];
    window.asked = 0;
    const Real = window.Notification;
    window.Notification = class {
      constructor(title) { window.notices.push(title); }
      static get permission() { return Real.permission; }
      static requestPermission() { window.asked++; return Real.requestPermission(); }
    };
  });
  return d;
}

const hide = (page, hidden) => page.evaluate((h) => {
  window.hidden = h;
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

test('a turn that comes while the tab is hidden is told by a system notice, with permission, never otherwise', async () => {
  const anna = await noticedDevice(true);
  const bert = await noticedDevice(false);
  await openRoom(anna, bert, ['Anna', 'Bert']);
  for (const d of [anna, bert]) assert.equal(await d.page.evaluate(() => window.asked), 0, 'never asked at load');
  await roll([anna, bert], anna);
  await roll([anna, bert], bert);         // visible: no notice
  await roll([anna, bert], anna);
  await hide(anna.page, true);
  await hide(bert.page, true);
  await roll([anna, bert], bert);         // hidden: Anna is told
  assert.deepEqual(await anna.page.evaluate(() => window.notices), ['Du bist am Zug – MOX ~ Das Tolomax']);
  await hide(anna.page, false);
  await roll([anna, bert], anna);         // Bert without permission: nothing, but asked once he waits
  assert.deepEqual(await bert.page.evaluate(() => window.notices), []);
  assert.equal(await bert.page.evaluate(() => window.asked), 1, 'asked when first waiting for the friend');
  await close(anna, bert);
});

test('a room left by one player is described as such to a device that opens it', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['Anna', 'Bert']);
  const summary = await anna.page.evaluate((id) => window.MoxConnection.peek(id, 4000), /#room=([0-9a-f]{32})/.exec(address)[1]);
  assert.deepEqual(summary.left, [false, false], 'the hello says who left');
  await leaveGame(anna);
  const cara = await device();
  await cara.page.goto(address);
  await status(cara.page, /^In diesem Spiel hat Anna aufgehört/);
  assert.doesNotMatch(await statusOf(cara.page), /voll/);
  await close(anna, bert, cara);
});

// Every box of these controls, with its text size and whether anything runs out of it.
const boxes = (page, selector) => page.locator(selector).evaluateAll((elements) => elements
  .filter((e) => e.offsetParent !== null)
  .map((e) => {
    const box = e.getBoundingClientRect();
    return { what: e.textContent.trim().slice(0, 30) || e.id, width: box.width, height: box.height,
             font: parseFloat(getComputedStyle(e).fontSize), overflows: e.scrollWidth > e.clientWidth + 1 };
  }));

function assertFingerSized(found, what) {
  assert.ok(found.length > 0, what);
  for (const b of found) {
    assert.ok(b.width >= 44 && b.height >= 44, `${what}: "${b.what}" is ${b.width} × ${b.height}`);
    assert.ok(b.font >= 16, `${what}: "${b.what}" at ${b.font} px`);
  }
}

test('on a phone the online panel\'s controls are a finger\'s size, its text 16 px, and a long name wraps', async () => {
  const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
  const anna = await device(phone);
  const bert = await device(phone);
  const long = 'B'.repeat(64);
  await anna.page.goto(site());
  await anna.page.getByLabel('Name - Spieler 1:').fill(long);
  assertFingerSized(await boxes(anna.page, '#online-play'), 'the start');
  await anna.page.getByRole('button', { name: 'Online spielen' }).click();
  await anna.page.waitForFunction(() => /#room=[0-9a-f]{32}$/.test(document.getElementById('invitation-link').value));
  await anna.page.locator('#seat-link summary').click();
  assertFingerSized(await boxes(anna.page, '#online button, #seat-link summary'), 'waiting');
  const address = await anna.page.getByLabel('Einladungslink').inputValue();
  await bert.page.goto(address);
  await status(bert.page, /lädt dich zum Spiel ein/);
  const line = await boxes(bert.page, '#online-status');
  assert.equal(line[0].overflows, false, 'the long name wraps in the status line');
  assert.ok(line[0].font >= 16);
  await bert.page.getByLabel('Name - Spieler 2:').fill('Bert');
  await bert.page.getByRole('button', { name: 'Spiel starten' }).click();
  for (const { page } of [anna, bert]) await page.waitForFunction(() => window.mox.frames > 0);
  await bert.page.locator('#board canvas').press('Escape');
  assertFingerSized(await boxes(bert.page, '#leave-online button'), 'the question before leaving');
  await bert.page.getByRole('button', { name: 'Spiel verlassen' }).click();
  await status(anna.page, /hat das Spiel verlassen/);
  assertFingerSized(await boxes(anna.page, '#online-actions button'), 'after the friend left');
  // "Meine Spiele" on Bert's start, with the long name.
  await bert.page.goto(site());
  await bert.page.locator('#my-games-list .my-game').first().waitFor();
  assertFingerSized(await boxes(bert.page, '#my-games-list button'), 'Meine Spiele');
  for (const b of await boxes(bert.page, '#my-games-list .my-game')) assert.equal(b.overflows, false, 'the long name wraps in the list');
  await close(anna, bert);
});

test('a seat link once used is spent: opened again it is told the seat went on, takes nothing and forgets nothing', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['Anna', 'Bert']);
  const room = /#room=([0-9a-f]{32})/.exec(address)[1];
  const seatLink = await bert.page.locator('#seat-link-field').inputValue();
  const phone = await device();
  await phone.page.goto(seatLink);
  await phone.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  const renewed = await phone.page.evaluate((id) => localStorage.getItem('mox-room-' + id), room);
  assert.ok(!seatLink.endsWith(renewed), 'the resume renewed the token');
  assert.match(await phone.page.locator('#seat-link-field').inputValue(), new RegExp(`&seat=${renewed}$`), 'the link shown is the fresh one');
  const later = await device();
  await later.page.goto(seatLink);
  await status(later.page, /anderen Gerät/);
  assert.equal(await later.page.getByRole('button', { name: 'Hier weiterspielen' }).isVisible(), false);
  assert.equal(await later.page.evaluate((id) => localStorage.getItem('mox-room-' + id), room), seatLink.split('&seat=')[1]);
  await later.page.waitForTimeout(1000);
  assert.equal(await phone.page.evaluate(() => window.mox.online().connected), true, 'the seat stays where it went');
  await close(anna, bert, phone, later);
});
