// The page as players meet it, in Debian's Chromium: every screen size from a narrow phone to
// 4K and a large minimum font size, the dialog's keys and words, dice of their own for each
// game, a game played by keys alone, the narration of a seeded game, the way back to the names,
// the log kept whole by two tabs, and names kept whole in data/player.dat.
// Run by run.sh, which serves the site.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, SEEDED, ROLL_AND_EFFECTS_MS, openPage, openProfile, lines, waitForLine, startGame,
         boardPoint, diceSoFar, gotoSeeded } from './common.mjs';

const layoutOf = (page) => page.evaluate(() => JSON.parse(document.getElementById('board-layout').textContent));
const rollsSoFar = async (page) => (await lines(page)).filter((l) => l === 'wuerfeln...').length;

function assertInside(box, viewport, what) {
  assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.01 &&
            box.y + box.height <= viewport.height + 0.01,
            `${what} ${JSON.stringify(box)} is not inside ${viewport.width} x ${viewport.height}`);
}

async function assertNoScrolling(page, viewport, what) {
  const size = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
  assert.ok(size[0] <= viewport.width && size[1] <= viewport.height, `${what}: the page is ${size.join(' x ')}`);
}

// Each of the dialog's controls, found as a player finds them: its box, the box its text is
// drawn in, and its font size.
async function dialogControls(page) {
  const dialog = page.getByRole('dialog', { name: 'MOX ~ Das Tolomax' });
  const found = {
    'label 1': dialog.getByText('Name - Spieler 1:', { exact: true }),
    'field 1': dialog.getByLabel('Name - Spieler 1:'),
    'label 2': dialog.getByText('Name - Spieler 2:', { exact: true }),
    'field 2': dialog.getByLabel('Name - Spieler 2:'),
    'Spiel starten': dialog.getByRole('button', { name: 'Spiel starten' }),
    'Verlassen': dialog.getByRole('button', { name: 'Verlassen' }),
    'the hint': dialog.getByText('Zum Starten beide Namen eingeben.'),
  };
  const controls = {};
  for (const [what, locator] of Object.entries(found)) {
    controls[what] = await locator.evaluate((e) => {
      const rect = (r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
      const range = document.createRange();
      range.selectNodeContents(e);
      return { box: rect(e.getBoundingClientRect()), text: e.tagName === 'INPUT' ? null : rect(range.getBoundingClientRect()),
               font: parseFloat(getComputedStyle(e).fontSize), button: e.tagName === 'BUTTON' };
    });
  }
  const box = await dialog.boundingBox();
  return { controls, dialog: { left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height } };
}

const within = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;
const overlapping = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

// The dialog whole and readable: inside the window, every text inside it (a button's inside
// the button) and clear of the other controls, no control over another, text of 14 px (16 px
// in the column), buttons a finger high on a touch screen; and the form it took.
async function assertReadableDialog(page, viewport, touch, what) {
  const { controls, dialog } = await dialogControls(page);
  assert.ok(within(dialog, { left: 0, top: 0, right: viewport.width, bottom: viewport.height }),
            `${what}: the dialog ${JSON.stringify(dialog)} is not inside the window`);
  const column = controls['label 1'].box.bottom <= controls['field 1'].box.top;
  assert.ok(column || controls['label 1'].box.right <= controls['field 1'].box.left, `${what}: the label beside or above its field`);
  for (const [name, c] of Object.entries(controls)) {
    assert.ok(c.font >= (column ? 16 : 14), `${what}: ${name}'s text is ${c.font} px`);
    assert.ok(within(c.box, dialog), `${what}: ${name} is cut off`);
    if (c.text) {
      assert.ok(within(c.text, c.button ? c.box : dialog), `${what}: ${name}'s text runs out of its place`);
    }
    for (const [otherName, other] of Object.entries(controls)) {
      if (other === c) continue;
      assert.ok(!overlapping(c.box, other.box), `${what}: ${name} lies over ${otherName}`);
      if (c.text) assert.ok(!overlapping(c.text, other.box), `${what}: ${name}'s text runs into ${otherName}`);
    }
    if (c.button && (touch || column)) {
      assert.ok(c.box.bottom - c.box.top >= 44 && c.box.right - c.box.left >= 44, `${what}: ${name} is smaller than a finger`);
    }
  }
  if (column) {
    const width = dialog.right - dialog.left;
    assert.ok(controls['field 1'].box.right - controls['field 1'].box.left >= 0.85 * width, `${what}: a field of the whole width`);
  }
  return column ? 'column' : 'shape';
}

test('every screen: the dialog whole and readable, the board as large as fits, and a tap at the die button\'s corner rolls', async () => {
  // [what, viewport, touch, the dialog's form, the board's whole factor where one just fits,
  //  a minimum font size of the browser's profile]
  const screens = [
    ['narrow phone', { width: 320, height: 568 }, true, 'column'],
    ['phone, portrait', { width: 390, height: 844 }, true, 'column'],
    ['phone, landscape', { width: 844, height: 390 }, true, 'column'],
    ['tablet', { width: 768, height: 1024 }, true, 'shape'],
    ['laptop', { width: 1366, height: 768 }, false, 'shape'],
    ['full HD', { width: 1920, height: 1080 }, false, 'shape'],
    ['twice the board just fits', { width: 2048, height: 1240 }, false, 'shape', 2],
    ['4K', { width: 3840, height: 2160 }, false, 'shape'],
    ['16 px minimum font size', { width: 1280, height: 800 }, false, 'column', null, 16],
  ];
  const shares = [];
  for (const [what, viewport, touch, form, whole, minimumFont] of screens) {
    const options = { viewport, hasTouch: touch, isMobile: touch };
    const { context, page } = minimumFont
      ? await openProfile({ webkit: { webprefs: { minimum_font_size: minimumFont } } }, options)
      : await openPage(options);
    await page.clock.install({ time: SEEDED });
    await page.goto(SITE);
    assert.equal(await assertReadableDialog(page, viewport, touch, what), form, `${what}: the dialog's form`);

    await startGame(page);
    const board = await page.locator('#board canvas').boundingBox();
    assertInside(board, viewport, `${what}: the board`);
    assert.ok(Math.abs(board.width / board.height - 4 / 3) < 0.01, `${what}: the board is ${board.width} x ${board.height}`);
    // As large as fits beside the panels (220 px) or above them (150 px), with the page's margins.
    const fits = Math.max(Math.min((viewport.width - 244) / 800, (viewport.height - 16) / 600),
                          Math.min((viewport.width - 16) / 800, (viewport.height - 174) / 600));
    assert.ok(board.width >= Math.floor(800 * fits * 0.95), `${what}: the board is ${board.width} px wide, ${Math.floor(800 * fits)} fit`);
    const rendering = await page.locator('#board canvas').evaluate((c) => getComputedStyle(c).imageRendering);
    if (whole) {
      assert.equal(board.width, 800 * whole, `${what}: the board's factor`);
      assert.equal(rendering, 'pixelated', `${what}: sharp pixels`);
    } else if (board.width !== 800) {
      assert.notEqual(rendering, 'pixelated', `${what}: smooth between whole factors`);
    }
    const share = board.width * board.height / (viewport.width * viewport.height);
    shares.push(`${what} ${viewport.width} x ${viewport.height}: ${Math.round(board.width)} x ${Math.round(board.height)}, ${(100 * share).toFixed(0)} %`);
    if (what === 'full HD') assert.ok(share >= 0.45, `${what}: the board fills ${(100 * share).toFixed(0)} % of the screen`);
    assertInside(await page.getByRole('button', { name: 'Zurück zu den Namen' }).boundingBox(), viewport,
                 `${what}: the way back`);
    await assertNoScrolling(page, viewport, what);

    const { dieButton } = await layoutOf(page);
    // A click keeps the desktop's edges; a tap is taken by an area of at least 44 x 44 px around
    // the die button, at its edge and not beyond.
    const scale = board.width / 800;
    const reach = Math.max(dieButton.height, 44 / scale);
    const edge = dieButton.y + dieButton.height / 2 - reach / 2;
    const points = touch
      ? [[dieButton.x + dieButton.width / 2, edge - 1.5 / scale, false], [dieButton.x + dieButton.width / 2, edge + 1.5 / scale, true]]
      : [[dieButton.x, dieButton.y, false], [dieButton.x + 1, dieButton.y + 1, true]];
    for (const [x, y, rolls] of points) {
      const before = await rollsSoFar(page);
      const p = touch ? { x: board.x + x * scale, y: board.y + y * scale } : await boardPoint(page, x, y);
      if (touch) await page.touchscreen.tap(p.x, p.y);
      else await page.mouse.click(p.x, p.y);
      await page.clock.runFor(ROLL_AND_EFFECTS_MS);
      assert.equal(await rollsSoFar(page) - before, rolls ? 1 : 0, `${what}: a ${touch ? 'tap' : 'click'} at ${x.toFixed(1)}, ${y.toFixed(1)}`);
    }
    // Turned during the game, the board fits the other way round.
    const turned = { width: viewport.height, height: viewport.width };
    await page.setViewportSize(turned);
    // Fitted at the window's resize event, which follows the new size by a frame or so.
    await page.waitForFunction((width) => document.querySelector('#board canvas').getBoundingClientRect().right <= width,
                               turned.width, { timeout: 5000 }).catch(() => {});
    assertInside(await page.locator('#board canvas').boundingBox(), turned, `${what}, turned: the board`);
    await assertNoScrolling(page, turned, `${what}, turned`);
    await context.close();
  }
  console.log(`the board's share of the screen:\n  ${shares.join('\n  ')}`);
});

// Every layout shift from navigation on, summed as the page's own PerformanceObserver sees it.
async function watchShifts(page) {
  await page.addInitScript(() => {
    window.moxShift = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.moxShift += entry.value;
    }).observe({ type: 'layout-shift', buffered: true });
  });
}

test('the dialog has its form from the first paint: no layout shift until the first click, at every size', async () => {
  // [width, height, touch, a minimum font size of the browser's profile]
  const screens = [[320, 568, true], [390, 844, true], [412, 823, true], [844, 390, true], [768, 1024, true],
                   [1366, 768, false], [1920, 1080, false], [1280, 800, false, 16]];
  const shifts = [];
  for (const [width, height, touch, minimumFont] of screens) {
    const options = { viewport: { width, height }, hasTouch: touch, isMobile: touch };
    const { context, page } = minimumFont
      ? await openProfile({ webkit: { webprefs: { minimum_font_size: minimumFont } } }, options)
      : await openPage(options);
    try {
      await watchShifts(page);
      await page.goto(SITE);
      // Everything the page does before a click: the game's files fetched and its module made.
      await page.evaluate(() => window.mox.nextGame().then(() => null));
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await page.waitForTimeout(300);
      const shift = await page.evaluate(() => window.moxShift);
      const what = `${width} x ${height}${touch ? ' touch' : ''}${minimumFont ? `, minimum font ${minimumFont} px` : ''}`;
      shifts.push(`${what}: ${shift.toFixed(4)}`);
      assert.ok(shift <= 0.01, `${what}: the page shifted by ${shift.toFixed(3)} before the first click`);
    } finally {
      // A profile of its own is a browser of its own, which would keep the test file alive.
      await context.close();
    }
  }
  console.log(`layout shift until the first click:\n  ${shifts.join('\n  ')}`);
});

// The boxes of every control a person can see and press, with what they are.
function visibleControls(page) {
  return page.evaluate(() => [...document.querySelectorAll('button, summary, input, select, a[href], canvas')]
    .filter((e) => e.checkVisibility({ visibilityProperty: true }) && e.getClientRects().length > 0)
    .map((e) => {
      const r = e.getBoundingClientRect();
      return { what: e.id || e.textContent.trim().slice(0, 40) || e.tagName, width: r.width, height: r.height };
    }));
}

test('on a phone every control the page shows is a finger\'s 44 x 44 px, in the dialog, its menu and a game', async () => {
  for (const viewport of [{ width: 320, height: 568 }, { width: 390, height: 844 }]) {
    const { context, page } = await openPage({ viewport, hasTouch: true, isMobile: true });
    await page.clock.install({ time: SEEDED });
    await page.goto(SITE);
    const seen = [];
    const check = async (when) => {
      for (const c of await visibleControls(page)) {
        seen.push(c.what);
        assert.ok(c.width >= 44 && c.height >= 44,
                  `${viewport.width} px, ${when}: ${c.what} is ${c.width.toFixed(1)} x ${c.height.toFixed(1)}`);
      }
    };
    await check('the dialog');
    await page.getByRole('button', { name: 'Fenstermenü' }).tap();
    await check('the window menu');
    await page.getByRole('menuitem').first().tap();
    await check('the about box');
    await page.getByRole('dialog', { name: 'Info über MOX_Start' }).getByRole('button', { name: 'OK' }).tap();
    await startGame(page);
    await page.locator('#protocol summary').tap();
    await check('a game');
    for (const expected of ['IDC_START_GAME', 'IDC_QUIT', 'window-menu-button', 'about-entry', 'back']) {
      assert.ok(seen.includes(expected), `${expected} was among the controls: ${seen.join(', ')}`);
    }
    await context.close();
  }
});

test('a 64-character name without spaces wraps: nothing wider than its panel, at 320 and 1280 px', async () => {
  const long = 'B'.repeat(64);
  for (const [viewport, touch] of [[{ width: 320, height: 568 }, true], [{ width: 1280, height: 800 }, false]]) {
    const { context, page } = await openPage({ viewport, hasTouch: touch, isMobile: touch });
    await page.clock.install({ time: SEEDED });
    await page.goto(SITE);
    await startGame(page, long, 'Bert');
    await page.locator('#narration').getByText(long, { exact: false }).first().waitFor();
    const wide = await page.evaluate(() => {
      const panels = document.getElementById('panels').getBoundingClientRect();
      const out = [...document.querySelectorAll('#panels, #panels *')].filter((e) => e.getClientRects().length > 0)
        .filter((e) => e.getBoundingClientRect().right > panels.right + 0.5 || e.scrollWidth > e.clientWidth + 1 &&
                       getComputedStyle(e).overflowX !== 'visible')
        .map((e) => `${e.id || e.tagName} ${Math.round(e.getBoundingClientRect().width)} px`);
      if (document.documentElement.scrollWidth > innerWidth) out.push(`the page ${document.documentElement.scrollWidth} px`);
      return out;
    });
    assert.deepEqual(wide, [], `${viewport.width} px: wider than the panel`);
    await context.close();
  }
});

test('the dialog by keys and in words: the disabled button says why, Enter starts, Verlassen says goodbye', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  const start = page.getByRole('button', { name: 'Spiel starten' });
  const hint = 'Zum Starten beide Namen eingeben.';
  assert.equal(await start.isDisabled(), true);
  assert.equal(await page.getByText(hint).isVisible(), true);
  // A screen reader hears the reason with the button.
  assert.equal((await page.accessibility.snapshot({ root: await start.elementHandle() })).description, hint);
  // Enter with a name missing does nothing.
  await page.getByLabel('Name - Spieler 1:').fill('Anna');
  await page.getByLabel('Name - Spieler 1:').press('Enter');
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.mox.running), false);
  await page.getByLabel('Name - Spieler 2:').fill('Bert');
  assert.equal(await page.getByText(hint).isVisible(), false);
  assert.equal(await start.getAttribute('aria-describedby'), null);
  await page.getByLabel('Name - Spieler 2:').press('Enter');
  await waitForLine(page, 'Start');
  await page.waitForFunction(() => window.mox.frames > 0);
  // The rules open during the game, which goes on.
  await page.getByText('So wird gespielt').click();
  assert.equal(await page.getByText(/Zwei Spieler geben ihre Namen ein/).isVisible(), true);
  assert.equal(await page.locator('#board canvas').isVisible(), true);
  assert.equal(await page.evaluate(() => window.mox.running), true);
  await page.locator('#board canvas').press('Escape');
  await start.waitFor();
  // Leaving says goodbye in the page's words; its Spiel starten plays again with the names.
  await page.getByRole('button', { name: 'Verlassen' }).click();
  await page.getByText('Auf Wiedersehen! Zum Spielen wieder auf „Spiel starten“ klicken.').waitFor();
  assert.equal(await page.getByText(/wurde beendet/).count(), 0);
  const games = await page.evaluate(() => window.mox.games);
  await page.getByRole('button', { name: 'Spiel starten' }).click();
  await page.waitForFunction((before) => window.mox.games > before, games);
  await context.close();
});

test('two games started in the same second roll their own dice', async () => {
  const dice = [];
  for (let game = 0; game < 2; game++) {
    const { context, page } = await openPage();
    // Both games seeded at the same second of the clock.
    await page.clock.install({ time: SEEDED - 1000 });
    await page.clock.pauseAt(SEEDED);
    await page.goto(SITE);
    await startGame(page);
    for (let roll = 0; roll < 8; roll++) {
      await page.locator('#board canvas').press(' ');
      await page.clock.runFor(ROLL_AND_EFFECTS_MS);
    }
    dice.push(await diceSoFar(page));
    await context.close();
  }
  // A game may be won before its eighth roll, never before its fifth: at least five dice each,
  // the same ones by chance once in 7,776 pairs.
  assert.notDeepEqual(dice[0], dice[1]);
  assert.ok(dice[0].length >= 5 && dice[1].length >= 5, JSON.stringify(dice));
});

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.getAttribute('aria-label') || e.textContent.trim() || e.id;
});

// Plays the seeded game by keys alone; the narration's paragraphs and the board's names on
// the way.
async function keyboardGame(page) {
  await page.keyboard.type('Anna');
  await page.keyboard.press('Tab');
  await page.keyboard.type('Bert');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Spiel starten');
  await page.keyboard.press('Enter');
  await waitForLine(page, 'Start');
  await page.waitForFunction(() => window.mox.frames > 0);
  const names = [await focused(page)];
  // Tab leaves the board and comes back to it, with a ring to show it.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Zurück zu den Namen');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'Spielbrett: Anna ist am Zug');
  assert.equal(await page.locator('#board canvas').evaluate((c) => getComputedStyle(c).outlineStyle), 'solid');
  for (let roll = 0; roll < 40 && !(await lines(page)).some((l) => / hat gewonnen$/.test(l)); roll++) {
    await page.keyboard.press(roll % 2 ? 'Enter' : ' ');
    await page.clock.runFor(ROLL_AND_EFFECTS_MS);
    if (roll === 0) names.push(await page.locator('#board canvas').getAttribute('aria-label'));
  }
  names.push(await page.locator('#board canvas').getAttribute('aria-label'));
  return names;
}

test('a game by keys alone: Tab to the board and away, Space and Enter roll, the winner\'s buttons, Escape', async () => {
  const { context, page } = await openPage();
  await gotoSeeded(page);
  const names = await keyboardGame(page);
  assert.deepEqual(names, ['Spielbrett: Anna ist am Zug', 'Spielbrett: Bert ist am Zug', 'Spielbrett: Anna hat gewonnen']);
  const rolls = await rollsSoFar(page);
  assert.equal(rolls, 7);

  // After the win the die no longer rolls; the keys reach the winner's buttons.
  await page.locator('#board canvas').press(' ');
  await page.clock.runFor(ROLL_AND_EFFECTS_MS);
  assert.equal(await rollsSoFar(page), rolls);
  await page.getByRole('button', { name: 'Neues Spiel' }).focus();
  await page.keyboard.press('Enter');
  await page.clock.runFor(200);
  await waitForLine(page, 'Neues Spiel');
  assert.equal(await focused(page), 'Spielbrett: Anna ist am Zug');
  await page.keyboard.press('Enter');
  await page.clock.runFor(ROLL_AND_EFFECTS_MS);
  assert.equal(await rollsSoFar(page), rolls + 1);

  // Escape ends the game as ever, also where Tab has led beside the board, and the names
  // are kept.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Zurück zu den Namen');
  await page.keyboard.press('Escape');
  await page.clock.runFor(200);
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Anna');
  await context.close();
});

test('the winner\'s Beenden by keys ends the game', async () => {
  const { context, page } = await openPage();
  await gotoSeeded(page);
  await keyboardGame(page);
  assert.equal(await focused(page), 'Neues Spiel');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'Beenden');
  await page.keyboard.press(' ');
  await page.clock.runFor(200);
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  assert.equal((await lines(page)).at(-1), 'Programm wurde erfolgreich beendet!');
  await context.close();
});

test('the narration tells the seeded game with the names, without loading lines or coordinates', async () => {
  const { context, page } = await openPage();
  await gotoSeeded(page);
  await keyboardGame(page);
  assert.deepEqual(await page.getByRole('status').locator('p').allTextContents(), [
    'Das Spiel beginnt: Anna gegen Bert. Anna ist am Zug.',
    'Anna würfelt eine 4 und zieht auf Feld 4. Blaues Feld: Anna darf vor. Anna steht jetzt auf Feld 6. Bert ist am Zug.',
    'Bert würfelt eine 3 und zieht auf Feld 3. Anna ist am Zug.',
    'Anna würfelt eine 3 und zieht auf Feld 9. Blaues Feld: Anna darf vor. Anna steht jetzt auf Feld 11. Bert ist am Zug.',
    'Bert würfelt eine 4 und zieht auf Feld 7. Rotes Feld: Bert muss zurück. Bert steht jetzt auf Feld 5. Anna ist am Zug.',
    'Anna würfelt eine 3 und zieht auf Feld 14. Bert ist am Zug.',
    'Bert würfelt eine 3 und zieht auf Feld 8. Anna ist am Zug.',
    'Anna würfelt eine 5 und zieht ins Ziel. Anna hat gewonnen!',
  ]);
  assert.equal(await page.getByRole('status').getAttribute('aria-live'), 'polite');
  // The game's own transcript keeps every line, folded away until asked for.
  const transcript = await lines(page);
  assert.equal(transcript.length, 47);
  assert.deepEqual([transcript[0], transcript[11], transcript.at(-1)],
                   ['Log-Datei geladen', 'map.JPG geladen', 'Player 1 auf 18: 314, 402']);
  assert.equal(await page.getByRole('log').isVisible(), false);
  await page.getByText('Protokoll').click();
  assert.equal(await page.getByRole('log').isVisible(), true);
  await context.close();
});

test('the way back: the button ends the game even while the die rolls, and the dialog keeps the names', async () => {
  const { context, page } = await openPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  await page.goto(SITE);
  await startGame(page, 'Anna', 'Bert');
  await page.locator('#board canvas').focus();
  await page.keyboard.press(' ');
  await waitForLine(page, 'wuerfeln...');
  await page.getByRole('button', { name: 'Zurück zu den Namen' }).tap();
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor({ timeout: 10000 });
  const transcript = await lines(page);
  assert.ok(transcript.some((l) => /^Es wurde eine \d gewuerfelt$/.test(l)), 'the roll ran to its end');
  assert.deepEqual(transcript.slice(-2), ['Log-Datei geschlossen', 'Programm wurde erfolgreich beendet!']);
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Anna');
  assert.equal(await page.getByLabel('Name - Spieler 2:').inputValue(), 'Bert');
  assert.equal(await page.getByRole('button', { name: 'Zurück zu den Namen' }).isVisible(), false);
  await context.close();
});

// The bytes of data/player.dat in the page's game folder.
const playerFile = (page) => page.evaluate(() => Array.from(window.mox.module.FS.readFile('/mox/data/player.dat')))
  .then((bytes) => Buffer.from(bytes));

test('names keep every character Windows-1252 holds, only the others become ?, at most 64 of them', async () => {
  const { context, page } = await openPage();
  await page.goto(SITE);
  // [name as the field holds it (built in the page: a lone surrogate does not survive the
  //  trip there), the bytes written]
  const names = [
    ['"\\uD800A"', Buffer.from('?A')],
    ['"a\\uDC00\\uD800b"', Buffer.from('a??b')],
    ['"C\\u0000D"', Buffer.from('C?D')],                      // NUL ends a C string: a "?" keeps its place
    ['"Zo\\u00EB \\u20AC \\u0081 \\u0178"', Buffer.from([0x5a, 0x6f, 0xeb, 0x20, 0x80, 0x20, 0x81, 0x20, 0x9f])],
    ['"\\uD83D\\uDE00x\\u65E5"', Buffer.from('?x?')],
    ['"x".repeat(1320000)', Buffer.from('x'.repeat(64))],     // past the fields' bound, set by a script
  ];
  for (const [name, bytes] of names) {
    await page.evaluate((expression) => {
      const field = document.getElementById('IDC_PLAYER1_NAME');
      field.value = (0, eval)(expression);
      field.dispatchEvent(new Event('input'));
    }, name);
    await page.getByLabel('Name - Spieler 2:').fill('B');
    const games = await page.evaluate(() => window.mox.games);
    await page.getByRole('button', { name: 'Spiel starten' }).click();
    await page.waitForFunction((before) => window.mox.games > before, games);
    await waitForLine(page, 'Start');
    assert.deepEqual(await playerFile(page), Buffer.concat([bytes, Buffer.from('\r\nB')]), name);
    await page.locator('#board canvas').press('Escape');
    await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  }
  // Typed or pasted, a field takes 64 characters.
  await page.getByLabel('Name - Spieler 1:').fill('y'.repeat(70));
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'y'.repeat(64));

  // A reload opens the dialog with the names of the last game.
  await startGame(page, 'Jürgen € Œ', 'Zoë 日本');
  await page.locator('#board canvas').press('Escape');
  await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  await page.reload();
  await page.waitForFunction(() => document.getElementById('IDC_PLAYER2_NAME').value !== '');
  assert.equal(await page.getByLabel('Name - Spieler 1:').inputValue(), 'Jürgen € Œ');
  assert.equal(await page.getByLabel('Name - Spieler 2:').inputValue(), 'Zoë ??');
  assert.equal(await page.getByRole('button', { name: 'Spiel starten' }).isEnabled(), true);
  await context.close();
});

test('two tabs keep each other\'s lines in data/log.txt', async () => {
  const { context, page: first } = await openPage();
  const second = await context.newPage();
  const append = (page, line) => page.evaluate((text) => {
    const FS = window.mox.module.FS;
    const path = '/mox/data/log.txt';
    FS.writeFile(path, new TextDecoder().decode(FS.readFile(path)) + text + '\n');
  }, line);
  const end = async (page) => {
    await page.locator('#board canvas').press('Escape');
    await page.getByRole('button', { name: 'Spiel starten' }).waitFor();
  };
  for (const page of [first, second]) {
    await page.goto(SITE);
    await startGame(page);
  }
  // As a game appends: both tabs read the same log when their games began.
  await append(first, 'Datei gfx/eins.bmp konnte nicht geladen werden');
  await append(second, 'Datei gfx/zwei.bmp konnte nicht geladen werden');
  await end(first);
  await end(second);
  // A second round from the saved log, both tabs saving at once.
  await startGame(first);
  await startGame(second);
  await append(first, 'Datei gfx/drei.bmp konnte nicht geladen werden');
  await append(second, 'Datei gfx/vier.bmp konnte nicht geladen werden');
  await Promise.all([end(second), end(first)]);
  const third = await context.newPage();
  await third.goto(SITE);
  const log = await third.evaluate(async () => {
    const module = await window.mox.nextGame();
    return new TextDecoder().decode(module.FS.readFile('/mox/data/log.txt'));
  });
  assert.deepEqual(log.split('\n').filter(Boolean).sort(), ['drei', 'eins', 'vier', 'zwei']
    .map((n) => `Datei gfx/${n}.bmp konnte nicht geladen werden`).sort());
  await context.close();
});
