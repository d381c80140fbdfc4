// Online play in Debian's Chromium: two browser contexts as two devices play through the real
// server (started here, so that it can be killed hard and started again with the same
// command), and a third is turned away. Run by run.sh, which builds the server and the site
// and passes where they are; MOX_SITE_URL is the same site on a static host, without server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer, connect } from 'node:net';
import {
  ROLL_AND_EFFECTS_MS, DIE_BUTTON, NEW_GAME, QUIT, openPage, lines, waitForLine, boardPixels, nativeFrame,
  nativePlayerFile, assertSameFrame, clickBoard,
} from './common.mjs';
import {
  STATIC_SITE, RECONNECTED_MS, port, startServer, killServer, site, device, statusOf, boardName, lastParagraph,
  roomOf, openRoom, roll, won, rollsSent,
} from './online_common.mjs';

test('two devices play a whole game through the server: the invitation, turns, the same lines and frames as the native game, Neues Spiel, leaving', async () => {
  const anna = await device();
  const lukasz = await device();
  // The server makes names as the launcher does: "Ł" is not in Windows-1252.
  const names = ['Anna', 'Łukasz'];
  const shown = ['Anna', '?ukasz'];
  const address = await openRoom(anna, lukasz, names);
  for (const { page } of [anna, lukasz]) {
    const written = Buffer.from(await page.evaluate(() => Array.from(window.mox.module.FS.readFile('/mox/data/player.dat'))));
    assert.deepEqual(written, nativePlayerFile(names));
    assertSameFrame(await boardPixels(page), nativeFrame(shown, []), 'the start');
  }

  // Player 1 opens: the friend's click is refused on the page itself, with a hint.
  await clickBoard(lukasz.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await lukasz.page.waitForFunction(() => /^Anna ist am Zug/.test(document.getElementById('online-status').textContent));
  await lukasz.page.waitForTimeout(500);
  assert.equal(rollsSent(lukasz), 0, 'no wish to roll out of turn');
  assert.equal((await roomOf(anna.page)).dice.length, 0);

  let dice = [];
  while (!(await won(anna.page)) && dice.length < 60) {
    const onTurn = dice.length % 2 === 0 ? anna : lukasz;
    if (dice.length === 1) {
      // Out of turn again, now for the other seat.
      const before = rollsSent(anna);
      await clickBoard(anna.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
      await anna.page.waitForTimeout(300);
      assert.equal(rollsSent(anna), before);
    }
    dice = await roll([anna, lukasz], onTurn);
  }
  assert.ok(await won(lukasz.page), 'the winner on both devices');
  // After a win nobody is told it is their turn, on the board's name, the narration or the
  // status line.
  for (const { page } of [anna, lukasz]) {
    assert.match(await page.locator('#board canvas').getAttribute('aria-label'), / hat gewonnen$/);
    assert.match(await lastParagraph(page), / hat gewonnen!$/);
    assert.match(await statusOf(page), /gewonnen/);
    assert.doesNotMatch(await statusOf(page), /am Zug/);
  }
  const transcript = await lines(anna.page);
  assert.deepEqual(await lines(lukasz.page), transcript, 'the same transcript on both devices');
  assert.equal(transcript.filter((l) => l === 'wuerfeln...').length, dice.length);
  for (const { page } of [anna, lukasz]) assertSameFrame(await boardPixels(page), nativeFrame(shown, dice), 'the winner');

  // "Beenden" on the winner picture asks first too, drawn and by keyboard: staying keeps the game.
  const ask = lukasz.page.getByRole('dialog', { name: 'Spiel verlassen? Dein Freund kann dann nicht weiterspielen.' });
  await clickBoard(lukasz.page, QUIT.x, QUIT.y);
  await ask.getByRole('button', { name: 'Weiterspielen' }).click();
  await lukasz.page.getByRole('button', { name: 'Beenden' }).press('Enter');
  await ask.getByRole('button', { name: 'Weiterspielen' }).click();
  await lukasz.page.waitForTimeout(300);
  assert.equal(await lukasz.page.evaluate(() => window.mox.running), true, 'Beenden asked first');
  assert.ok(!lukasz.sent.some((m) => m.t === 'leave'));

  // Neues Spiel on one device starts the next game on both.
  await clickBoard(lukasz.page, NEW_GAME.x, NEW_GAME.y);
  for (const { page } of [anna, lukasz]) {
    await waitForLine(page, 'Neues Spiel');
    await page.waitForFunction(() => window.mox.online().dice.length === 0);
    await page.waitForTimeout(200);
    assertSameFrame(await boardPixels(page), nativeFrame(shown, []), 'a new game');
  }
  await roll([anna, lukasz], anna);

  // Escape asks first, and only then leaves the room; the other device says so by name and
  // offers a new invitation instead of a board nobody can play on.
  await lukasz.page.locator('#board canvas').press('Escape');
  await ask.getByRole('button', { name: 'Weiterspielen' }).click();
  assert.equal(await lukasz.page.evaluate(() => window.mox.running), true, 'staying keeps the game');
  assert.ok(!lukasz.sent.some((m) => m.t === 'leave'));
  await lukasz.page.locator('#board canvas').press('Escape');
  await ask.getByRole('button', { name: 'Spiel verlassen' }).click();
  await lukasz.page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  assert.ok(lukasz.sent.some((m) => m.t === 'leave'));
  await anna.page.waitForFunction(() => /^\?ukasz hat das Spiel verlassen/.test(document.getElementById('online-status').textContent));
  const before = rollsSent(anna);
  await clickBoard(anna.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await anna.page.waitForTimeout(300);
  assert.equal(rollsSent(anna), before, 'no wish into a room nobody can play on');
  // The link opened again by the player who left tells them so, not that the room is full;
  // and so it does once the room is gone.
  const toldLeft = () => /^Du hast dieses Spiel verlassen/.test(document.getElementById('online-status').textContent);
  await lukasz.page.goto(address);
  await lukasz.page.waitForFunction(toldLeft);
  await anna.page.getByRole('button', { name: 'Neu einladen' }).click();
  await anna.page.waitForFunction((old) => {
    const link = document.getElementById('invitation-link');
    return link.offsetParent !== null && /#room=[0-9a-f]{32}$/.test(link.value) && !link.value.includes(old);
  }, /#room=([0-9a-f]{32})/.exec(address)[1]);
  await lukasz.page.goto(site());
  await lukasz.page.goto(address);
  await lukasz.page.waitForFunction(toldLeft);
  await anna.context.close();
  await lukasz.context.close();
});

test('a reload rejoins its seat, and a server killed mid-game and started again resumes the room on both devices', async () => {
  const anna = await device();
  const bert = await device();
  const names = ['Anna', 'Bert'];
  await openRoom(anna, bert, names);
  let dice = await roll([anna, bert], anna);
  dice = await roll([anna, bert], bert);

  // A reload: the same seat, the game placed where it stands, without replaying a roll.
  await bert.page.reload();
  await waitForLine(bert.page, 'Start');
  await bert.page.waitForFunction((n) => window.mox.online() && window.mox.online().seat === 2 && window.mox.frames > 0, dice.length);
  assert.equal((await lines(bert.page)).filter((l) => l === 'wuerfeln...').length, 0);
  await bert.page.waitForTimeout(200);
  assertSameFrame(await boardPixels(bert.page), nativeFrame(names, dice), 'after a reload');

  // The server dies without a word and is started again the same way.
  await killServer('SIGKILL');
  for (const { page } of [anna, bert]) {
    await page.waitForFunction(() => !window.mox.online().connected);
    assert.match(await statusOf(page), /unterbrochen/);
  }
  await startServer();
  for (const { page } of [anna, bert]) await page.waitForFunction(() => window.mox.online().connected, null, { timeout: RECONNECTED_MS });
  dice = await roll([anna, bert], anna);
  assert.equal(dice.length, 3, 'no roll lost');

  dice = await roll([anna, bert], bert);
  for (const { page } of [anna, bert]) assertSameFrame(await boardPixels(page), nativeFrame(names, dice), 'after the restart');
  await anna.context.close();
  await bert.context.close();
});

test('a device offline while its friend rolls plays that roll when it is back', async () => {
  const anna = await device();
  const bert = await device();
  const names = ['Anna', 'Bert'];
  await openRoom(anna, bert, names);
  await bert.context.setOffline(true);
  await anna.page.waitForFunction(() => /nicht verbunden/.test(document.getElementById('online-status').textContent));
  await clickBoard(anna.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await anna.page.waitForFunction(() => window.mox.online().dice.length === 1);
  await bert.page.waitForTimeout(1500);
  assert.equal((await roomOf(bert.page)).dice.length, 0, 'offline, nothing arrives');
  await bert.context.setOffline(false);
  await bert.page.waitForFunction(() => window.mox.online().dice.length === 1, null, { timeout: RECONNECTED_MS });
  const [die] = (await roomOf(anna.page)).dice;
  await waitForLine(bert.page, `Es wurde eine ${die} gewuerfelt`);
  await bert.page.waitForFunction(() => [...document.querySelectorAll('[role="log"] > div')].some((d) => / auf \d+: /.test(d.textContent)),
                                  null, { timeout: ROLL_AND_EFFECTS_MS * 3 });
  assertSameFrame(await boardPixels(bert.page), nativeFrame(names, [die]), 'the caught-up roll');
  await anna.context.close();
  await bert.context.close();
});

test('a third device is told the room is full and never rolls; a second window of a seated device takes its seat over', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['<i>Anna</i>', 'Bert']);
  const third = await device();
  await third.page.goto(address);
  await third.page.waitForFunction(() => /schon voll/.test(document.getElementById('online-status').textContent));
  assert.deepEqual(third.sent, [], 'it asks for no seat and no roll');
  assert.notEqual(await third.page.getByLabel('Name - Spieler 1:').inputValue(), '<i>Anna</i>');

  // The same device in a second window takes the seat over; the first lets it go for good
  // instead of taking it back.
  const second = await bert.context.newPage();
  await second.goto(address);
  await second.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  await bert.page.waitForFunction(() => /anderen Fenster/.test(document.getElementById('online-status').textContent));
  await second.waitForTimeout(2000);
  assert.equal(await second.evaluate(() => window.mox.online().connected), true);
  assert.equal(await bert.page.evaluate(() => window.mox.online().connected), false);
  for (const d of [anna, bert, third]) await d.context.close();
});

// Between a device and the server: passes bytes both ways until freeze(), after which the
// connections it has stay open but carry nothing, as after a phone's change of network; new
// connections pass again.
async function relay() {
  const target = port;
  const frozen = new Set();
  const open = new Set();
  const server = createServer((client) => {
    const upstream = connect(target, '127.0.0.1');
    const pair = { client, upstream };
    open.add(pair);
    client.on('data', (data) => { if (!frozen.has(pair)) upstream.write(data); });
    upstream.on('data', (data) => { if (!frozen.has(pair)) client.write(data); });
    const end = () => { client.destroy(); upstream.destroy(); open.delete(pair); };
    client.on('close', end);
    upstream.on('close', end);
    client.on('error', end);
    upstream.on('error', end);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    freeze() { for (const pair of open) frozen.add(pair); },
    close() {
      for (const { client, upstream } of open) { client.destroy(); upstream.destroy(); }
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// Both devices' words on whose turn it is: the board's name and the narration's last sentence.
async function turnWords(page) {
  const name = (await boardName(page)).replace(/^Spielbrett: /, '');
  const sentence = /([^.!]*(?:ist am Zug|hat gewonnen))[.!]$/.exec(await lastParagraph(page));
  return { name, sentence: sentence && sentence[1].trim() };
}

test('a reload mid-game leaves both devices telling the same turn, by name, board and narration', async () => {
  const anna = await device();
  const bert = await device();
  await openRoom(anna, bert, ['Anna', 'Bert']);
  await roll([anna, bert], anna);
  await roll([anna, bert], bert);
  await roll([anna, bert], anna);
  for (const reloaded of [bert, anna]) {
    await reloaded.page.reload();
    await reloaded.page.waitForFunction(() => window.mox.online() && window.mox.online().connected && window.mox.frames > 0 &&
                                              window.MoxNarration.state().dice.length === 3);
    await reloaded.page.waitForTimeout(200);
    for (const { page } of [anna, bert]) {
      assert.deepEqual(await turnWords(page), { name: 'Bert ist am Zug', sentence: 'Bert ist am Zug' });
    }
    assert.doesNotMatch((await reloaded.page.locator('#narration').textContent()), /Das Spiel beginnt/);
    assert.match(await statusOf(bert.page), /Du bist am Zug/);
    assert.match(await statusOf(anna.page), /Bert ist am Zug/);
  }
  await anna.context.close();
  await bert.context.close();
});

test('a connection that stops passing data without closing is found and renewed, and the roll wished meanwhile arrives on both devices', async () => {
  const between = await relay();
  try {
    await strandedRoll(between);
  } finally {
    await between.close();
  }
});

async function strandedRoll(between) {
  const anna = await device();
  const bert = await device();
  await anna.page.goto(site());
  await anna.page.getByLabel('Name - Spieler 1:').fill('Anna');
  await anna.page.getByRole('button', { name: 'Online spielen' }).click();
  await anna.page.waitForFunction(() => /#room=[0-9a-f]{32}$/.test(document.getElementById('invitation-link').value));
  const address = await anna.page.getByLabel('Einladungslink').inputValue();
  await bert.page.goto(between.url + new URL(address).hash);
  await bert.page.waitForFunction(() => document.getElementById('IDC_PLAYER1_NAME').value === 'Anna');
  await bert.page.getByLabel('Name - Spieler 2:').fill('Bert');
  await bert.page.getByRole('button', { name: 'Spiel starten' }).click();
  for (const { page } of [anna, bert]) await page.waitForFunction(() => window.mox.frames > 0 && window.MoxNarration.state().names[1] === 'Bert');
  await roll([anna, bert], anna);

  between.freeze();
  const frozenAt = Date.now();
  await clickBoard(bert.page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  // The tap shows at once (the game's next pass) that the wish is on its way.
  await bert.page.waitForFunction(() => /Würfel wird geworfen/.test(document.getElementById('online-status').textContent) &&
                                        document.querySelector('.die-pressed:not([hidden])'), null, { timeout: 1000 });
  for (const { page } of [anna, bert]) {
    await page.waitForFunction(() => window.mox.online().dice.length === 2, null, { timeout: 15000 });
  }
  const recovered = Date.now() - frozenAt;
  assert.ok(recovered < 15000, `recovered in ${recovered} ms`);
  await bert.page.waitForFunction(() => window.MoxNarration.state().dice.length === 2, null, { timeout: ROLL_AND_EFFECTS_MS * 2 });
  assert.equal(await bert.page.locator('.die-pressed').isVisible(), false);
  await anna.context.close();
  await bert.context.close();
  return recovered;
}

test('a stale tab that leaves keeps the live tab its seat; a seat link opened in a fresh browser takes the seat', async () => {
  const anna = await device();
  const bert = await device();
  const address = await openRoom(anna, bert, ['Anna', 'Bert']);
  const live = await bert.context.newPage();
  await live.goto(address);
  await live.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  await bert.page.waitForFunction(() => /anderen Fenster/.test(document.getElementById('online-status').textContent));
  // The stale tab goes back to the names without being asked: the seat is not its own.
  await bert.page.getByRole('button', { name: 'Zurück zu den Namen' }).click();
  await bert.page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  await bert.page.close();
  await live.reload();
  await live.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected &&
                                    window.mox.frames > 0);
  await anna.page.waitForFunction(() => /Du bist am Zug/.test(document.getElementById('online-status').textContent));
  await roll([anna, { page: live }], anna);

  // Bert's own link to his seat, opened in another browser.
  const seatLink = await live.locator('#seat-link-field').inputValue();
  assert.match(seatLink, /#room=[0-9a-f]{32}&seat=[0-9a-f]{32,}$/);
  assert.notEqual(await anna.page.locator('#seat-link-field').inputValue(), seatLink);
  const elsewhere = await device();
  await elsewhere.page.goto(seatLink);
  await elsewhere.page.waitForFunction(() => window.mox.online() && window.mox.online().seat === 2 && window.mox.online().connected);
  assert.doesNotMatch(elsewhere.page.url(), /seat=/, 'the token leaves the address');
  await live.waitForFunction(() => /anderen Fenster/.test(document.getElementById('online-status').textContent));
  await elsewhere.page.waitForFunction(() => window.MoxNarration.state().dice.length === 1);
  await roll([anna, elsewhere], elsewhere);
  // A turn that comes while the tab is in the background shows in its title.
  await anna.page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await roll([anna, elsewhere], anna);
  await roll([anna, elsewhere], elsewhere);
  assert.equal(await anna.page.title(), 'Du bist am Zug – MOX ~ Das Tolomax');
  for (const d of [anna, bert, elsewhere]) await d.context.close();
});

test('without the server, Online spielen says that online play needs it, and the game at one screen still starts', async () => {
  const { context, page } = await openPage();
  await page.goto(STATIC_SITE);
  await page.getByLabel('Name - Spieler 1:').fill('Anna');
  await page.getByRole('button', { name: 'Online spielen' }).click();
  await page.waitForFunction(() => /nur, wenn die Seite vom Server des Spiels kommt/.test(document.getElementById('online-status').textContent));
  // An invitation opened there says the same, instead of trying to connect for ever.
  const { context: friendContext, page: friend } = await openPage();
  await friend.goto(STATIC_SITE + '#room=' + '0123456789abcdef'.repeat(2));
  await friend.waitForFunction(() => /nur, wenn die Seite vom Server des Spiels kommt/.test(document.getElementById('online-status').textContent));
  await friendContext.close();

  await page.getByLabel('Name - Spieler 2:').fill('Bert');
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await waitForLine(page, 'Start');
  await clickBoard(page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await waitForLine(page, 'wuerfeln...');
  await context.close();
});
