// The browser build in Debian's Chromium: the launcher page, the game against the native
// game's frames, input on a scaled board, the files in browser storage and the offline start.
// Run by run.sh, which serves the site and passes its address and the native reference tool.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { SITE, SEEDED, ROLL_AND_EFFECTS_MS, DIE_BUTTON, NEW_GAME, openPage, lines, waitForLine,
         startGame, boardPixels, nativeFrame, assertSameFrame, diceSoFar, boardPoint, clickBoard,
         gotoSeeded } from './common.mjs';

const REFERENCE = process.env.MOX_WEB_REFERENCE;  // the native web_reference tool
const SITE_FOLDER = process.env.MOX_SITE_FOLDER;

test('the dialog: Spiel starten enabled exactly while both names show more than ? and blanks, Enter without both starts nothing, the about box', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  await assert.doesNotReject(page.getByRole('heading', { name: 'MOX ~ Das Tolomax' }).waitFor());
  const start = page.getByRole('button', { name: 'Spiel starten' });
  // A name that shows nothing but '?' or nothing at all is no name, and the hint says so.
  const nothing = (who) => `Der Name von Spieler ${who} zeigt nur ? oder nichts.`;
  for (const [first, second, enabled, hint] of [
    ['', '', false, ''], ['A', '', false, ''], ['', 'B', false, ''], [' ', 'B', false, nothing(1)],
    ['A', '\u00a0 ', false, nothing(2)], [' A', 'B', true, ''], ['A', '', false, ''],
    ['\u3000', 'B', false, nothing(1)], ['A', '\u200b', false, nothing(2)], ['\u00ad\t', 'B', false, nothing(1)],
    ['日本', 'B', false, nothing(1)], ['\u3000', '\u200b', false,
      'Die Namen beider Spieler zeigen nur ? oder nichts.'],
    ['日A', 'B', true, '日 wird als ? gezeigt.'], ['?', 'B\u200b', true, '\u200b wird als ? gezeigt.'],
    ['A', '', false, ''],
  ]) {
    await page.getByLabel('Name - Spieler 1:').fill(first);
    await page.getByLabel('Name - Spieler 2:').fill(second);
    const what = `names ${JSON.stringify(first)} and ${JSON.stringify(second)}`;
    assert.equal(await start.isEnabled(), enabled, what);
    assert.equal(await page.locator('#name-hint').evaluate((e) => (e.hidden ? '' : e.textContent)), hint, what);
  }
  // Enter presses Spiel starten only where it can be pressed (fit.test.mjs: where it can).
  await page.getByLabel('Name - Spieler 1:').press('Enter');
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#launcher').isVisible(), true);
  assert.deepEqual(await lines(page), []);
  // The window menu on a right click, and its about box.
  await page.locator('#launcher .client').click({ button: 'right', position: { x: 20, y: 20 } });
  await page.getByRole('menuitem', { name: 'Info über MOX_Start...' }).click();
  const about = page.getByRole('dialog', { name: 'Info über MOX_Start' });
  await assert.doesNotReject(about.getByText('MOX_Start Version 1.0.0.1').waitFor());
  await about.getByRole('button', { name: 'OK' }).click();
  await about.waitFor({ state: 'hidden' });
  await context.close();
});

test('data/player.dat holds the bytes the native launcher writes for the same names', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  for (const names of [['Jürgen', 'Ärger Öl Übel ß'], ['€uro – „gut“', 'Łukasz'], ['日本 Go', '😀 Zoë'], ['  x ', 'x']]) {
    await startGame(page, ...names);
    const written = Buffer.from(await page.evaluate(() => Array.from(window.mox.module.FS.readFile('/mox/data/player.dat'))));
    const folder = mkdtempSync(path.join(tmpdir(), 'mox-web-'));
    execFileSync(REFERENCE, ['players', path.join(folder, 'player.dat'), ...names]);
    assert.deepEqual(written, readFileSync(path.join(folder, 'player.dat')), names.join(' / '));
    rmSync(folder, { recursive: true, force: true });
    await page.locator('#board canvas').press('Escape');
    await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  }
  await context.close();
});

test('a player file that cannot be written is reported over the dialog and starts no game', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  // A folder in the file's place: the new file is written beside it but cannot be renamed onto it.
  await page.evaluate(async () => {
    const module = await window.mox.nextGame();
    module.FS.mkdir(module.gameFolder + '/data/player.dat');
  });
  await page.getByLabel('Name - Spieler 1:').fill('Anna');
  await page.getByLabel('Name - Spieler 2:').fill('Bert');
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  const failure = page.getByRole('dialog', { name: 'Fehler' });
  await assert.doesNotReject(failure.getByText('Fehler beim Erstellen der Spieler').waitFor());
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.mox.games), 0);
  assert.deepEqual(await lines(page), []);
  assert.equal(await page.locator('#board').isVisible(), false);
  assert.deepEqual(await page.evaluate(async () => {
    const module = await window.mox.nextGame();
    return module.FS.readdir(module.gameFolder + '/data').filter((name) => name.startsWith('player.dat'));
  }), ['player.dat'], 'no temporary file is left beside it');
  await context.close();
});

test('a whole game: each frame equals the native one, red and blue fields, the winner and Neues Spiel', async () => {
  const { context, page } = await openPage();
  await gotoSeeded(page);
  // The winner (player 1) has a name too long for the plate even closed up: its letters are
  // drawn shrunk from the sheet's pixels, which the page reads back from a canvas.
  const names = ['Maximiliane Charlotte Friederike Schwarzenberg', 'Friedrich Wilhelm'];
  await startGame(page, ...names);
  assertSameFrame(await boardPixels(page), nativeFrame(names, []), 'start');

  let rolls = 0;
  while (!(await lines(page)).some((l) => / hat gewonnen$/.test(l)) && rolls < 40) {
    await clickBoard(page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
    await page.clock.runFor(ROLL_AND_EFFECTS_MS);
    rolls++;
    if (rolls === 1) assertSameFrame(await boardPixels(page), nativeFrame(names, await diceSoFar(page)), 'after a roll');
  }
  const transcript = await lines(page);
  assert.ok(transcript.includes('P1 ist auf blauem Feld') || transcript.includes('P2 ist auf blauem Feld'), 'a blue field');
  assert.ok(transcript.includes('P1 ist auf rotem Feld') || transcript.includes('P2 ist auf rotem Feld'), 'a red field');
  assert.ok(transcript.includes('Player 1 hat gewonnen'), 'the long name wins');
  assertSameFrame(await boardPixels(page), nativeFrame(names, await diceSoFar(page)), 'the winner');

  await clickBoard(page, NEW_GAME.x, NEW_GAME.y);
  await page.clock.runFor(200);
  await waitForLine(page, 'Neues Spiel');
  assertSameFrame(await boardPixels(page), nativeFrame(names, []), 'a new game');
  await context.close();
});

test('clicks and taps on a scaled board count exactly on the die button as on the desktop', async () => {
  // Inside: all but the button's left column and top row.
  const points = [
    [DIE_BUTTON.x, DIE_BUTTON.y + 40, false], [DIE_BUTTON.x + 1, DIE_BUTTON.y + 40, true],
    [DIE_BUTTON.x + DIE_BUTTON.w - 1, DIE_BUTTON.y + 40, true], [DIE_BUTTON.x + DIE_BUTTON.w, DIE_BUTTON.y + 40, false],
    [DIE_BUTTON.x + 40, DIE_BUTTON.y, false], [DIE_BUTTON.x + 40, DIE_BUTTON.y + 1, true],
    [DIE_BUTTON.x + 40, DIE_BUTTON.y + DIE_BUTTON.h - 1, true], [DIE_BUTTON.x + 40, DIE_BUTTON.y + DIE_BUTTON.h, false],
  ];
  for (const touch of [false, true]) {
    const { context, page } = await openPage({ viewport: { width: 1900, height: 1300 }, hasTouch: touch });
    await page.clock.install({ time: SEEDED });
    await page.goto(SITE);
    await startGame(page);
    const box = await page.locator('#board canvas').boundingBox();
    assert.ok(box.width > 1000, `the board is scaled up (${box.width} px wide)`);
    for (const [x, y, hit] of points) {
      const before = (await lines(page)).filter((l) => l === 'wuerfeln...').length;
      const p = await boardPoint(page, x, y);
      if (touch) await page.touchscreen.tap(p.x, p.y);
      else await page.mouse.click(p.x, p.y);
      await page.clock.runFor(ROLL_AND_EFFECTS_MS);
      const after = (await lines(page)).filter((l) => l === 'wuerfeln...').length;
      assert.equal(after - before, hit ? 1 : 0, `${touch ? 'tap' : 'click'} at ${x}, ${y}`);
    }
    await context.close();
  }
});

test('Escape ends the game with its shutdown lines and brings the dialog back with the names', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  await startGame(page, 'Anna', 'Bert');
  await page.locator('#board canvas').press('Escape');
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  const transcript = await lines(page);
  assert.deepEqual(transcript.slice(-10), [
    'Speicher freigeben (map)', 'Speicher freigeben (wuerfelaugen)', 'Speicher freigeben (wuerfel)',
    'Speicher freigeben (player1)', 'Speicher freigeben (player2)', 'Speicher freigeben (RotBlauFeldFeld)',
    'Speicher freigeben (wuerfelani)', 'Speicher freigeben (gewinner)', 'Log-Datei geschlossen',
    'Programm wurde erfolgreich beendet!']);
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Anna');
  assert.equal(await page.getByLabel('Name - Spieler 2:').inputValue(), 'Bert');
  assert.equal(await page.getByRole('button', { name: 'Spiel starten' }).isEnabled(), true);
  // Verlassen and Esc leave the dialog to a view whose Spiel starten plays again.
  await page.getByRole('button', { name: 'Verlassen' }).click();
  const games = await page.evaluate(() => window.mox.games);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await page.waitForFunction((before) => window.mox.games > before && window.mox.frames > 0, games);
  await page.locator('#board canvas').press('Escape');
  await page.getByLabel('Name - Spieler 1:').waitFor();
  await page.getByLabel('Name - Spieler 1:').press('Escape');
  await assert.doesNotReject(page.getByText(/^Auf Wiedersehen!/).waitFor());
  await context.close();
});

test('data/player.dat and data/log.txt are still there after a reload', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  await startGame(page, 'Jürgen', 'Bert');
  // A line as the game's log appends it, written while the game runs.
  await page.evaluate(() => window.mox.module.FS.writeFile('/mox/data/log.txt', 'Datei gfx/x.bmp konnte nicht geladen werden\n'));
  await page.locator('#board canvas').press('Escape');
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  await page.reload();
  const files = await page.evaluate(async () => {
    const module = await window.mox.nextGame();
    return ['player.dat', 'log.txt'].map((n) => Array.from(module.FS.readFile('/mox/data/' + n)));
  });
  assert.deepEqual(Buffer.from(files[0]), Buffer.from('J\xfcrgen\r\nBert', 'latin1'));
  assert.equal(Buffer.from(files[1]).toString(), 'Datei gfx/x.bmp konnte nicht geladen werden\n');
  await context.close();
});

test('the dialog offers the last game\'s names from data/player.dat, its lines read as the game reads them', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  for (const [content, first, second] of [
    ['Anna\r\nBert', 'Anna', 'Bert'],
    ['Anna\nBert\n', 'Anna', 'Bert'],
    ['Anna\r\nBert\r\nrest', 'Anna', 'Bert'],
  ]) {
    await page.evaluate(async (bytes) => {
      const module = await window.mox.nextGame();
      module.FS.writeFile(module.gameFolder + '/data/player.dat', bytes);
      await new Promise((resolve) => module.saveGameFolder(resolve));
    }, content);
    await page.goto(SITE);
    await page.waitForFunction(() => document.getElementById('IDC_PLAYER1_NAME').value !== '');
    assert.deepEqual([await page.getByLabel('Name - Spieler 1:').inputValue(),
                      await page.getByLabel('Name - Spieler 2:').inputValue()], [first, second], JSON.stringify(content));
  }
  await context.close();
});

test('the site installs as an app, and a second visit without a network starts the game', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // A test browser's profile is a private one, which is all that keeps it from offering it.
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
  assert.deepEqual((await cdp.send('Page.getAppManifest')).errors, []);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload();
  await startGame(page);
  assert.ok((await lines(page)).includes('map.JPG geladen'));
  await context.close();
});
