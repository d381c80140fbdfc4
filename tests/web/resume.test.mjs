// A game at one screen outlives the page: after a reload, Back and Forward, or the way back to
// the names, "Spiel fortsetzen" places both pieces as the uninterrupted game had them, the
// narration says whose turn it is, and the rolls go on. A won game is not offered.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, ROLL_AND_EFFECTS_MS, DIE_BUTTON, openPage, lines, startGame, boardPixels,
         nativeFrame, assertSameFrame, clickBoard, diceSoFar, gotoSeeded } from './common.mjs';

const NAMES = ['Anna', 'Bert'];
const reports = async (page) => (await lines(page)).filter((l) => / auf \d+: /.test(l)).length;
const boardName = (page) => page.locator('#board canvas').getAttribute('aria-label');
const lastParagraph = async (page) => (await page.locator('#narration p').allTextContents()).at(-1);

async function roll(page) {
  const before = await reports(page);
  await clickBoard(page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
  await page.waitForFunction((n) => [...document.querySelectorAll('[role="log"] > div')]
    .filter((d) => / auf \d+: /.test(d.textContent)).length > n, before, { timeout: ROLL_AND_EFFECTS_MS * 3 });
  await page.waitForTimeout(200);  // the pass after the move draws its frame
}

// The kept game started again from the dialog; resolves once its pieces are placed.
async function resume(page, dice) {
  const games = await page.evaluate(() => window.mox.games);
  await page.getByRole('button', { name: 'Spiel fortsetzen' }).click();
  await page.waitForFunction((before) => window.mox.games > before && window.mox.frames > 0, games);
  await page.waitForFunction((n) => window.MoxNarration.state().dice.length === n, dice.length);
  await page.waitForTimeout(200);
}

const whoseTurn = (dice) => NAMES[dice.length % 2];
// Each piece's field as the game printed it last ("Player 1 auf 7: …"), 0 before its first move.
const fieldsOf = (transcript) => [1, 2].map((p) =>
  Number((/ auf (\d+):/.exec(transcript.filter((l) => l.startsWith(`Player ${p} auf `)).at(-1) || ' auf 0:'))[1]));
// The dice of the kept game a page offers.
const diceSoFarOf = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem('mox-saved-game')).dice);

test('three rolls, then a reload, Back and Forward, and the way back: Spiel fortsetzen shows the same board and says whose turn it is', async () => {
  const { context, page } = await openPage();
  await page.goto('about:blank');
  await page.goto(SITE);
  await startGame(page, ...NAMES);
  for (let i = 0; i < 3; i++) await roll(page);
  // Both pieces on fields of their own, so that the resume's sentence shows whose field is whose.
  for (let i = 0; i < 6 && new Set(fieldsOf(await lines(page))).size === 1; i++) await roll(page);
  let dice = await diceSoFar(page);
  const before = await boardPixels(page);
  assertSameFrame(before, nativeFrame(NAMES, dice), 'three rolls');

  // Each way away says whether the game may still be there: a page the browser kept whole in
  // its back-forward cache shows the game itself.
  const leaves = [
    ['a reload', async () => { await page.reload(); return false; }],
    ['Back and Forward', async () => {
      await page.goBack();
      await page.goForward();
      return page.locator('#board canvas').isVisible();
    }],
    ['Zurück zu den Namen', async () => { await page.getByRole('button', { name: 'Zurück zu den Namen' }).click(); return false; }],
    ['Escape', async () => { await page.locator('#board canvas').press('Escape'); return false; }],
  ];
  const fields = fieldsOf(await lines(page));
  const words = (field) => (field >= 18 ? 'im Ziel' : field === 0 ? 'auf dem Startfeld' : `auf Feld ${field}`);
  const told = `Das Spiel geht weiter: Anna gegen Bert. Anna steht ${words(fields[0])}, Bert ${words(fields[1])}. ` +
               `${whoseTurn(dice)} ist am Zug.`;
  for (const [how, away] of leaves) {
    if (!(await away())) {
      await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
      await resume(page, dice);
      assert.equal(await lastParagraph(page), told, how);
    }
    assertSameFrame(await boardPixels(page), nativeFrame(NAMES, dice), how);
    assert.equal(await boardName(page), `Spielbrett: ${whoseTurn(dice)} ist am Zug`, how);
    assert.match(await lastParagraph(page), new RegExp(`${whoseTurn(dice)} ist am Zug\\.$`), how);
    assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Anna');
  }
  // The game goes on at one screen from where it stood.
  await roll(page);
  const rolled = dice.length;
  dice = [...dice, ...(await diceSoFar(page))];
  assert.equal(dice.length, rolled + 1);
  assertSameFrame(await boardPixels(page), nativeFrame(NAMES, dice), 'a roll after the resume');
  await context.close();
});

test('a won game is not offered again, and a game of blank names does not start', async () => {
  const { context, page } = await openPage();
  await gotoSeeded(page);
  await startGame(page, ...NAMES);
  for (let i = 0; i < 40 && !(await lines(page)).some((l) => / hat gewonnen$/.test(l)); i++) {
    await clickBoard(page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
    await page.clock.runFor(ROLL_AND_EFFECTS_MS);
  }
  assert.equal(await boardName(page), 'Spielbrett: Anna hat gewonnen');
  await page.reload();
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Spiel fortsetzen' }).isVisible(), false);

  await page.getByLabel('Name - Spieler 1:').fill('   ');
  await page.getByLabel('Name - Spieler 2:').fill('Bert');
  assert.equal(await page.getByRole('button', { name: 'Spiel starten' }).isDisabled(), true);
  // A character the game cannot show is named under the fields before the game starts.
  await page.getByLabel('Name - Spieler 1:').fill('Łukasz');
  assert.equal(await page.locator('#name-hint').textContent(), 'Ł wird als ? gezeigt.');
  await page.getByLabel('Name - Spieler 1:').fill('Zoë');
  assert.equal(await page.locator('#name-hint').textContent(), '');
  await context.close();
});

test('each tab keeps its own game, and a game in which nobody has rolled is not offered', async () => {
  const { context, page: first } = await openPage();
  const second = await context.newPage();
  for (const [page, names] of [[first, ['Anna', 'Bert']], [second, ['Cara', 'Dora']]]) {
    await page.goto(SITE);
    // The second tab's dialog is offered the first game's names (data/player.dat) first.
    if (page === second) await page.waitForFunction(() => document.getElementById('IDC_PLAYER1_NAME').value === 'Anna');
    await startGame(page, ...names);
    await roll(page);
  }
  for (const [page, names] of [[first, 'Anna gegen Bert'], [second, 'Cara gegen Dora']]) {
    await page.reload();
    await resume(page, await diceSoFarOf(page));
    assert.match(await page.locator('#narration').textContent(), new RegExp(`Das Spiel geht weiter: ${names}\\.`));
  }
  // A game started and left before its first roll.
  const third = await context.newPage();
  await third.goto(SITE);
  await startGame(third, 'Eva', 'Finn');
  await third.reload();
  await third.getByRole('button', { name: 'Spiel starten' }).waitFor();
  await third.waitForTimeout(300);
  assert.equal(await third.getByRole('button', { name: 'Spiel fortsetzen' }).isVisible(), false);
  await context.close();
});
