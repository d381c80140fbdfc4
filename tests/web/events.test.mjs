// The game's events as the page receives them (Module.onGameEvent): a new game with the names
// in UTF-8, each roll's rolling, roll and landing for the player on turn, and the state a
// room's catch-up leaves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SITE, DIE_BUTTON, openPage, startGame, clickBoard } from './common.mjs';

test('the game tells the page its events', async () => {
  const { context, page } = await openPage();
  // Every module the page creates hands its events to window.told.
  await page.addInitScript(() => {
    window.told = [];
    let create;
    Object.defineProperty(window, 'createMox', {
      configurable: true,
      get: () => create,
      set(original) {
        create = (options) => original(Object.assign(options, { onGameEvent: (e) => window.told.push(e) }))
          .then((module) => (window.toldBy = module));
      },
    });
  });
  await page.goto(SITE);
  await startGame(page, 'Jörg', 'Bert');
  for (let rolls = 1; rolls <= 2; ++rolls) {
    await clickBoard(page, DIE_BUTTON.x + 40, DIE_BUTTON.y + 40);
    // The roll is over once its piece is reported.
    await page.waitForFunction((n) => [...document.querySelectorAll('[role="log"] > div')]
      .filter((d) => /^Player \d auf /.test(d.textContent)).length >= n, rolls);
  }
  const told = await page.evaluate(() => window.told);
  assert.deepEqual(told[0], { type: 'newGame', names: ['Jörg', 'Bert'] });
  const rolls = told.filter((e) => ['rolling', 'roll', 'landing'].includes(e.type));
  for (const player of [1, 2]) {
    const [rolling, roll, landing] = rolls.slice(3 * (player - 1), 3 * player);
    assert.deepEqual(rolling, { type: 'rolling', player });
    assert.equal(roll.type, 'roll');
    assert.equal(roll.player, player);
    assert.ok(roll.die >= 1 && roll.die <= 6);
    assert.deepEqual(landing, { type: 'landing', player, field: roll.die });
  }

  // A room's rolls placed without playing them: 3, 5, then 1 onto the blue field 4 (on to 6),
  // then 6.
  await page.evaluate(() => {
    window.toldBy._moxOnlineBegin();
    window.toldBy.ccall('moxOnlineCatchUp', null, ['string'], ['3516']);
  });
  await page.waitForFunction(() => window.told.some((e) => e.type === 'state'));
  const state = (await page.evaluate(() => window.told)).filter((e) => e.type === 'state');
  assert.deepEqual(state, [{ type: 'state', names: ['Jörg', 'Bert'], dice: [3, 5, 1, 6],
                             fields: [6, 11], toRoll: 1, winner: 0 }]);
  await context.close();
});
