// The studio's page used as an artist edits: what the fields show while
// trees are built, stale trees, failures and values the tool cannot build.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ids, openStudio } from './studio_harness.mjs';

let s;
before(async () => {
  s = await openStudio();
});
after(async () => s?.close());

// A tree that takes about a second to build, stored in Manual mode.
async function slowTree(branches) {
  await s.pick(ids.refresh, 0);
  await s.pick(ids.renderType, 1);
  await s.pick(ids.twigType, 5);
  await s.typeValue(ids.segments, 25);
  await s.typeValue(ids.subSegments, 4);
  await s.typeValue(ids.branches, branches);
  await s.settled();
}

const building = () => s.page.evaluate(async () => (await (await fetch('/api/progress')).json()).building);
const warning = (id) => s.row(id).locator('.warning');

describe('first load', () => {
  test('shows only the first tab page, each label once', async () => {
    const visible = await s.page.locator('.tab-page:visible').count();
    assert.equal(visible, 1);
    const labels = await s.page.locator('#tab-pages .row:visible label').allTextContents();
    assert.deepEqual(labels, [...new Set(labels)], 'no label twice');
    assert.equal(await s.page.locator('#tab-bar [aria-selected="true"]').textContent(), 'Tree');
  });
});

describe('fields during builds', () => {
  beforeEach(() => s.restart());

  test('a value being typed is not overwritten by the answer of an earlier edit', async () => {
    await slowTree(1500);
    const started = await s.pick(ids.refresh, 1);
    await s.page.waitForFunction(async () => (await (await fetch('/api/progress')).json()).building);
    await s.showTabOf(ids.seed);
    await s.input(ids.seed).fill('77'); // typed, not yet committed
    await s.waitForTree(started);
    assert.equal(await s.input(ids.seed).inputValue(), '77');
    assert.ok(await s.input(ids.seed).evaluate((element) => element === document.activeElement));
    await s.input(ids.seed).press('Enter');
    assert.equal((await s.settled())[ids.seed], 77);
  });

  test('steps with the arrow keys count up without going back, and coalesce', async () => {
    // Each build must outlast the 250 ms between two steps.
    await slowTree(1990);
    await s.waitForTree(await s.pick(ids.refresh, 1));
    const edits = [];
    const record = (request) => request.url().endsWith('/api/edit') && edits.push(request.postDataJSON());
    s.page.on('request', record);
    await s.input(ids.branches).focus();
    const shown = [];
    for (let k = 0; k < 10; ++k) {
      await s.page.keyboard.press('ArrowUp');
      shown.push(Number(await s.input(ids.branches).inputValue()));
      await s.page.waitForTimeout(250);
    }
    const values = await s.settled();
    s.page.off('request', record);
    assert.deepEqual(shown, [1991, 1992, 1993, 1994, 1995, 1996, 1997, 1998, 1999, 2000]);
    assert.equal(values[ids.branches], 2000);
    assert.equal(await s.input(ids.branches).inputValue(), '2000');
    assert.ok(edits.length < 10, `${edits.length} edit requests for 10 steps`);
    assert.deepEqual(edits.at(-1), { id: ids.branches, value: 2000 });
  });
});

describe('a shown tree that no longer matches the panel', () => {
  const round = { name: 'round.obj', text: readFileSync(new URL('../../samples/round.obj', import.meta.url), 'utf8') };
  beforeEach(async () => {
    await s.restart(round);
    await s.waitForTree(await s.pick(ids.refresh, 1));
    await s.waitForTree(await s.pick(ids.renderType, 1));
  });

  const stale = () => s.page.locator('#stale');
  for (const { name, act, holds, rebuildMends } of [
    {
      name: 'after Reset in Manual mode',
      act: async () => {
        await s.pick(ids.refresh, 0);
        await s.settled();
        await s.page.locator('#reset').click();
      },
      holds: /tree shown/,
      rebuildMends: true,
    },
    {
      name: 'after an edit in Manual mode',
      act: async () => {
        await s.pick(ids.refresh, 0);
        await s.settled();
        await s.typeValue(ids.branches, 90);
      },
      holds: /tree shown/,
      rebuildMends: true,
    },
    {
      // A crown of points only: the tool has nothing to grow in.
      name: 'after a failed build',
      act: () => s.page.locator('#crown-file').setInputFiles({ name: 'dots.obj', mimeType: 'text/plain', buffer: Buffer.from('v 0 0 0\nv 1 0 0\nv 0 1 0\n') }),
      holds: /last tree built \(round, seed 30\)/,
      rebuildMends: false,
    },
  ]) {
    test(name, async () => {
      const shown = await s.studio();
      await act();
      await s.settled();
      await stale().waitFor({ state: 'visible' });
      assert.match(await stale().textContent(), /out of date — Rebuild/);
      assert.match(await s.page.locator('#downloads-note').textContent(), holds);
      assert.equal((await s.studio()).shownPointCount, shown.shownPointCount, 'the old tree is still shown');

      await stale().getByRole('button', { name: 'Rebuild' }).click();
      await s.settled();
      assert.equal(await stale().isVisible(), !rebuildMends);
    });
  }
});

describe('network failures', () => {
  beforeEach(() => s.restart({ name: 'round.obj', text: readFileSync(new URL('../../samples/round.obj', import.meta.url), 'utf8') }));

  test('a failed request does not stop later edits', async () => {
    await s.waitForTree(await s.pick(ids.refresh, 1));
    await s.page.route('**/api/edit', (route) => route.abort(), { times: 1 });
    await s.page.route('**/api/state', (route) => route.abort(), { times: 1 });
    await s.typeValue(ids.branches, 70);
    await s.page.locator('#messages li.error').first().waitFor();
    const shown = await s.waitForTree(await s.typeValue(ids.branches, 80));
    assert.equal((await s.settled())[ids.branches], 80);
    assert.equal(shown.lastError !== null, true, 'the failure was reported');
  });
});

describe('values loaded from a preset', () => {
  before(() => s.restart());

  for (const [name, id, text] of [
    ['Tree center', ids.treeCenter, '40'],
    ['Branch thickness', ids.branchThickness, '0.03'],
    ['Branch crookedness', ids.crookedness, '11.45916'],
  ]) {
    test(`${name} shows ${text} after the preset is loaded`, async () => {
      if ((await s.page.locator('#shelf-items button').count()) === 0) {
        await s.page.getByRole('button', { name: 'Add Preset', exact: true }).click();
        await s.page.locator('#preset-name-dialog').getByRole('button', { name: 'Add' }).click();
        await s.page.locator('#shelf-items button.load').first().waitFor();
      }
      await s.page.locator('#shelf-items button.load').first().click();
      await s.settled();
      await s.showTabOf(id);
      assert.equal(await s.input(id).inputValue(), text);
    });
  }
});

describe('the random seed', () => {
  beforeEach(() => s.restart());

  test('0 is replaced by the seed the tree is grown with, which grows it again', async () => {
    await s.waitForTree(await s.pick(ids.refresh, 1));
    const first = await s.waitForTree(await s.typeValue(ids.seed, 0));
    const used = (await s.settled())[ids.seed];
    assert.notEqual(used, 0);
    assert.equal(await s.input(ids.seed).inputValue(), String(used));
    assert.match(await warning(ids.seed).textContent(), new RegExp(`seed ${used}`));
    const before = await s.studio();
    await s.page.locator('#rebuild').click();
    const again = await s.waitForTree(before);
    assert.equal(again.shownPointCount, first.shownPointCount, 'the same tree again');
  });

  test('a preset that brings seed 0 says its trees cannot be grown again', async () => {
    await s.page.evaluate(async () => {
      const post = (url, body) =>
        fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      await post('/api/press', { id: 32799, name: 'seeded' });
      const lines = (await (await fetch('/api/presets/export?name=seeded')).text()).split('\n');
      const first = lines.findIndex((line) => line.startsWith('values ')) + 1;
      lines[first + 12] = 'I4 0'; // the 13th value: the random seed
      await post('/api/presets/import', { name: 'seed zero', text: lines.join('\n') });
    });
    await s.restart();
    await s.page.locator('#shelf-items button.load[data-preset="seed zero"]').click();
    assert.equal((await s.settled())[ids.seed], 0);
    await s.showTabOf(ids.seed);
    assert.match(await warning(ids.seed).textContent(), /cannot be grown again/);
  });

  test('Shuffle writes a new seed in the range and grows its tree', async () => {
    await s.waitForTree(await s.pick(ids.refresh, 1));
    const before = await s.studio();
    await s.showTabOf(ids.seed);
    await s.page.getByRole('button', { name: 'Shuffle seed' }).click();
    await s.waitForTree(before);
    const seed = (await s.settled())[ids.seed];
    assert.ok(seed !== 30 && seed !== 0 && Math.abs(seed) <= 1000, `seed ${seed}`);
    assert.equal(await s.input(ids.seed).inputValue(), String(seed));
  });
});

describe('values outside the usual ranges', () => {
  before(() => s.restart());

  for (const { name, id, typed, stored, shows, then } of [
    { name: 'Branches 5000', id: ids.branches, typed: 5000, stored: 5000, shows: /outside the usual 1…2000/ },
    { name: 'Trunks 0', id: ids.trunks, typed: 0, stored: 0, shows: /outside the usual 1…5/ },
    { name: 'Trunks 10', id: ids.trunks, typed: 10, stored: 10, shows: /outside the usual 1…5/ },
    { name: 'seed 99999', id: ids.seed, typed: 99999, stored: 99999, shows: /outside the usual -1000…1000/ },
    { name: 'crookedness 90°', id: ids.crookedness, typed: 90, stored: Math.PI / 2, shows: /outside the usual 0…45°/ },
    { name: 'Branches 1500 (in range)', id: ids.branches, typed: 1500, stored: 1500, shows: /^$/ },
    { name: 'Branches 1 (the tool stores 2)', id: ids.branches, typed: 1, stored: 2, shows: /^$/, then: '2' },
    { name: 'thickness 1e30', id: ids.branchThickness, typed: '1e30', stored: 0.03, shows: /too large to build/ },
    { name: 'thickness 1e308', id: ids.branchThickness, typed: '1e308', stored: 0.03, shows: /too large to build/ },
    { name: 'Branches 2.5', id: ids.branches, typed: 2.5, stored: 2, shows: /whole number/ },
  ]) {
    test(name, async () => {
      await s.typeValue(id, typed);
      const values = await s.settled();
      assert.ok(Math.abs(values[id] - stored) < 1e-9, `stored ${values[id]}`);
      assert.match((await warning(id).textContent()) ?? '', shows);
      const refused = shows.source.includes('build') || shows.source.includes('whole');
      assert.equal(await s.input(id).getAttribute('aria-invalid'), refused ? 'true' : null);
      // Left, the field shows what the record holds; a refused value stays with its reason.
      await s.input(id).blur();
      assert.equal(await s.input(id).inputValue(), refused ? String(typed) : (then ?? String(typed)));
      assert.match((await warning(id).textContent()) ?? '', shows);
    });
  }
});
