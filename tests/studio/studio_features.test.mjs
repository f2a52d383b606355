// The studio's editing aids: sliders, undo and redo, the camera, downloads
// named after the tree, measurements and the presets shelf.
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { command, ids, openStudio, sourceDir } from './studio_harness.mjs';

let s;
before(async () => {
  s = await openStudio();
});
after(async () => s?.close());

const state = () => s.page.evaluate(async () => (await fetch('/api/state')).json());

describe('sliders', () => {
  beforeEach(() => s.restart());

  test('scrubbing a slider builds the latest value, not every step', async () => {
    await s.waitForTree(await s.pick(ids.refresh, 1));
    const edits = [];
    const record = (request) => request.url().endsWith('/api/edit') && edits.push(request.postDataJSON());
    s.page.on('request', record);
    await s.page.evaluate((id) => {
      const slider = document.querySelector(`.row[data-control="${id}"] .slider`);
      for (let value = 100; value <= 1000; value += 50) {
        slider.value = String(value);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
      }
    }, ids.branches);
    const values = await s.settled();
    s.page.off('request', record);
    assert.equal(values[ids.branches], 1000);
    assert.equal(await s.input(ids.branches).inputValue(), '1000');
    assert.ok(edits.length <= 3, `${edits.length} edit requests for 19 slider steps`);
    assert.deepEqual(edits.at(-1), { id: ids.branches, value: 1000 });
  });
});

describe('undo and redo', () => {
  beforeEach(() => s.restart());

  test('step back and forth through edits and a reset', async () => {
    await s.typeValue(ids.branches, 60);
    await s.settled();
    await s.typeValue(ids.segments, 10);
    await s.settled();
    await s.page.locator('#reset').click();
    const steps = [
      ['Undo', { [ids.branches]: 60, [ids.segments]: 10 }],
      ['Undo', { [ids.branches]: 60, [ids.segments]: 8 }],
      ['Undo', { [ids.branches]: 150, [ids.segments]: 8 }],
      ['Redo', { [ids.branches]: 60, [ids.segments]: 8 }],
      ['Redo', { [ids.branches]: 60, [ids.segments]: 10 }],
      ['Redo', { [ids.branches]: 150, [ids.segments]: 8 }],
    ];
    await s.settled();
    for (const [button, expected] of steps) {
      await s.page.locator(`#${button.toLowerCase()}`).click();
      const values = await s.settled();
      for (const [id, value] of Object.entries(expected)) {
        assert.equal(values[id], value, `${button}: control ${id}`);
        await s.showTabOf(Number(id));
        assert.equal(await s.input(id).inputValue(), String(value));
      }
    }
    assert.ok(await s.page.locator('#redo').isDisabled(), 'nothing left to redo');
    await s.page.locator('body').press('Control+z');
    assert.equal((await s.settled())[ids.segments], 10, 'Ctrl+Z undoes the reset');
  });
});

describe('camera', () => {
  test('front, top and reset show other pictures; reset returns to the first', async () => {
    const canvas = s.page.locator('#view canvas');
    const first = await canvas.screenshot();
    const shots = {};
    for (const view of ['Front', 'Top', 'Side']) {
      await s.page.locator('#view-tools').getByRole('button', { name: view, exact: true }).click();
      shots[view] = await canvas.screenshot();
      assert.notDeepEqual(shots[view], first, view);
    }
    assert.notDeepEqual(shots.Front, shots.Top);
    await s.page.getByRole('button', { name: 'Reset view' }).click();
    assert.deepEqual(await canvas.screenshot(), first);

    await s.page.getByRole('button', { name: 'Auto-rotate' }).click();
    assert.equal(await s.page.locator('#auto-rotate').getAttribute('aria-pressed'), 'true');
    const turning = await canvas.screenshot();
    await s.page.waitForTimeout(300);
    assert.notDeepEqual(await canvas.screenshot(), turning, 'the view turns');
    await s.page.getByRole('button', { name: 'Auto-rotate' }).click();
  });
});

describe('downloads and measurements', () => {
  before(() => s.restart());

  test('files are named after the crown and the seed of the tree shown', async () => {
    for (const [id, name, starts] of [
      ['#download-glb', 'round-seed30.glb', 'glTF'],
      ['#download-obj', 'round-seed30.obj', '#'],
      ['#download-mtl', 'round-seed30.mtl', '#'],
      ['#download-png', 'round-seed30.png', '\x89PNG'],
    ]) {
      const [download] = await Promise.all([s.page.waitForEvent('download'), s.page.locator(id).click()]);
      assert.equal(download.suggestedFilename(), name);
      const bytes = readFileSync(await download.path());
      assert.equal(bytes.subarray(0, starts.length).toString('latin1'), starts, name);
    }
  });

  // The page's .obj and .mtl are the command's, byte for byte, a SubD tree
  // refined alike.
  test('the OBJ and its MTL are the files the command writes', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'grovecraft-studio-obj-'));
    try {
      await s.waitForTree(await s.pick(ids.refresh, 1));
      for (const [renderType, name] of [[1, 'Polygonal'], [2, 'SubD']]) {
        await s.waitForTree(await s.pick(ids.renderType, renderType));
        const saved = {};
        for (const extension of ['obj', 'mtl']) {
          const [download] = await Promise.all([
            s.page.waitForEvent('download'),
            s.page.locator(`#download-${extension}`).click(),
          ]);
          saved[extension] = readFileSync(await download.path(), 'utf8');
        }
        execFileSync(command, ['grow', path.join(sourceDir, 'samples', 'round.obj'), '--set', `renderType=${name}`,
          '-o', path.join(folder, 'round-seed30.obj')]);
        assert.equal(saved.obj, readFileSync(path.join(folder, 'round-seed30.obj'), 'utf8'), `${name} .obj`);
        assert.equal(saved.mtl, readFileSync(path.join(folder, 'round-seed30.mtl'), 'utf8'), `${name} .mtl`);
        assert.match(saved.obj, /^mtllib round-seed30\.mtl$/m);
        assert.deepEqual([...saved.mtl.matchAll(/^newmtl (.+)$/gm)].map((m) => m[1]).sort(), ['GC_root', 'GC_trunk']);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('the tree is measured from the ground, its roots left out, and lengths show their unit', async () => {
    // The same tree from the command: the box of the points of its faces but
    // the roots'.
    await s.waitForTree(await s.pick(ids.renderType, 1));
    const folder = mkdtempSync(path.join(tmpdir(), 'gc-studio-size-'));
    try {
      const file = path.join(folder, 'tree.obj');
      execFileSync(command, ['grow', path.join(sourceDir, 'samples', 'round.obj'), '--set', 'renderType=Polygonal',
        '-o', file]);
      const points = [];
      const min = [Infinity, Infinity, Infinity];
      const max = [-Infinity, -Infinity, -Infinity];
      let roots = false;
      let rootCorners = 0;
      for (const line of readFileSync(file, 'utf8').split('\n')) {
        const [kind, ...fields] = line.split(' ');
        if (kind === 'v') points.push(fields.map(Number));
        if (kind === 'usemtl') roots = fields[0] === 'GC_root';
        if (kind !== 'f') continue;
        for (const corner of fields) {
          const point = points[Number(corner.split('/')[0]) - 1];
          if (roots) {
            rootCorners += point[1] < 0 ? 1 : 0;
            continue;
          }
          point.forEach((value, axis) => {
            min[axis] = Math.min(min[axis], value);
            max[axis] = Math.max(max[axis], value);
          });
        }
      }
      assert.ok(rootCorners > 0, 'the tree has roots below the ground');
      const height = max[1] - Math.min(min[1], 0);
      const width = Math.max(max[0] - min[0], max[2] - min[2]);
      assert.equal(await s.page.locator('#tree-size').textContent(),
        `Height ${height.toFixed(2)} m · width ${width.toFixed(2)} m`);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    assert.equal(await s.row(ids.branchThickness).locator('.unit').textContent(), 'm');
  });
});

describe('presets shelf', () => {
  before(() => s.restart());

  const item = (name) => s.page.locator(`#shelf-items li:has(button.load[data-preset="${name}"])`);
  const named = async (name) => {
    const dialog = s.page.locator('#preset-name-dialog');
    await dialog.locator('input').fill(name);
    await dialog.locator('button[value=ok]').click();
  };

  test('add with a name, rename, export, delete and import back', async () => {
    await s.page.getByRole('button', { name: 'Add Preset', exact: true }).click();
    assert.equal(await s.page.locator('#preset-name-dialog input').inputValue(), 'round seed 30', 'a name is suggested');
    await named('tall one');
    await item('tall one').waitFor();

    await item('tall one').getByRole('button', { name: 'Rename tall one' }).click();
    await named('slim');
    await item('slim').waitFor();
    assert.equal(await item('tall one').count(), 0);
    assert.ok(await item('slim').locator('img').isVisible(), 'the picture goes with the rename');

    const [download] = await Promise.all([
      s.page.waitForEvent('download'),
      item('slim').getByRole('button', { name: 'Export slim' }).click(),
    ]);
    assert.equal(download.suggestedFilename(), 'slim.preset');
    const text = readFileSync(await download.path(), 'utf8');
    assert.match(text, /^grovecraft-preset 1\n/);

    s.page.once('dialog', (dialog) => dialog.accept());
    await item('slim').getByRole('button', { name: 'Delete slim' }).click();
    await s.page.waitForFunction(() => !document.querySelector('#shelf-items button.load[data-preset="slim"]'));
    assert.deepEqual((await state()).presets, []);

    await s.page.locator('#preset-import').setInputFiles({ name: 'slim.preset', mimeType: 'text/plain', buffer: Buffer.from(text) });
    await item('slim').waitFor();
    await item('slim').locator('button.load').click();
    assert.equal((await s.settled())[ids.branches], 150);
  });

  for (const { name, act, says } of [
    {
      name: 'a rename onto a taken name',
      act: async () => {
        await s.page.getByRole('button', { name: 'Add Preset', exact: true }).click();
        await named('other');
        await item('other').waitFor();
        await item('other').getByRole('button', { name: 'Rename other' }).click();
        await named('slim');
      },
      says: /a preset "slim" exists already/,
    },
    {
      name: 'an import of a file that is no preset',
      act: () => s.page.locator('#preset-import').setInputFiles({ name: 'broken.preset', mimeType: 'text/plain', buffer: Buffer.from('hello\n') }),
      says: /broken\.preset/,
    },
  ]) {
    test(`${name} is refused with a message and changes nothing`, async () => {
      const before = (await state()).presets.map((preset) => preset.name);
      await act();
      await s.settled();
      const message = s.page.locator('#messages li.error').last();
      await message.waitFor();
      assert.match(await message.textContent(), says);
      const after = (await state()).presets.map((preset) => preset.name);
      assert.deepEqual(after.filter((n) => n !== 'other'), before.filter((n) => n !== 'other'));
    });
  }
});

describe('crowns', () => {
  const sample = (name) => readFileSync(new URL(`../../samples/${name}`, import.meta.url));
  const tall = sample('tall.obj');
  beforeEach(() => s.restart({ name: 'round.obj', text: sample('round.obj').toString() }));

  for (const { name, give } of [
    { name: 'chosen', give: () => s.page.locator('#crown-file').setInputFiles({ name: 'tall.obj', mimeType: 'text/plain', buffer: tall }) },
    {
      name: 'dropped on the view',
      give: () =>
        s.page.evaluate((text) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([text], 'tall.obj'));
          document.querySelector('#view').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, tall.toString()),
    },
  ]) {
    test(`a crown ${name} grows the tree in it and names the downloads`, async () => {
      const before = await s.studio();
      const crownBefore = await s.page.evaluate(async () => (await fetch('/api/crown')).text());
      await give();
      const after = await s.waitForTree(before);
      await s.settled();
      assert.equal(await s.page.locator('#crown-name').textContent(), 'tall');
      assert.notEqual(after.shownPointCount, before.shownPointCount);
      assert.notEqual(await s.page.evaluate(async () => (await fetch('/api/crown')).text()), crownBefore);
      const [download] = await Promise.all([s.page.waitForEvent('download'), s.page.locator('#download-glb').click()]);
      assert.equal(download.suggestedFilename(), 'tall-seed30.glb');
    });
  }

  for (const { name, file, says } of [
    { name: 'a file that is no OBJ crown', file: { name: 'leaf.obj', text: 'v 1 2\nf 1 2 3\n' }, says: /leaf\.obj/ },
    { name: 'a file of another format', file: { name: 'leaf.glb', text: 'glTF' }, says: /leaf\.glb: the page takes OBJ crowns/ },
    {
      name: 'a crown too large to send',
      file: { name: 'big.obj', text: `${'v 0 0 0\n'.repeat(9000)}f 1 2 3\n` },
      says: /big\.obj: 71 KB is more than the page can send/,
    },
  ]) {
    test(`${name} is refused with its name and the crown stays`, async () => {
      const builds = (await s.studio()).buildCount;
      await s.page.locator('#crown-file').setInputFiles({ name: file.name, mimeType: 'text/plain', buffer: Buffer.from(file.text) });
      const message = s.page.locator('#messages li.error').last();
      await message.waitFor();
      await s.settled();
      assert.match(await message.textContent(), says);
      assert.equal(await s.page.locator('#crown-name').textContent(), 'round');
      assert.equal((await s.studio()).buildCount, builds, 'nothing was built');
    });
  }
});

describe('compare', () => {
  before(() => s.restart());

  test('a pinned tree stays beside the trees of later edits, with what differs', async () => {
    await s.waitForTree(await s.pick(ids.refresh, 1));
    await s.page.getByRole('button', { name: 'Pin to compare' }).click();
    const compare = s.page.locator('#compare');
    await compare.waitFor({ state: 'visible' });
    assert.match(await s.page.locator('#compare-caption').textContent(), /the same settings/);
    const pinnedShot = await s.page.locator('#compare-view canvas').screenshot();

    await s.waitForTree(await s.typeValue(ids.seed, 31));
    assert.match(await s.page.locator('#compare-caption').textContent(), /Random seed 30 → 31/);
    assert.deepEqual(await s.page.locator('#compare-view canvas').screenshot(), pinnedShot, 'the pinned tree stays');
    const [main, pinned] = await Promise.all(['#view', '#compare'].map((id) => s.page.locator(id).boundingBox()));
    assert.ok(pinned.x >= main.x + main.width - 1, 'side by side');

    await s.page.locator('#view-tools').getByRole('button', { name: 'Top', exact: true }).click();
    assert.notDeepEqual(await s.page.locator('#compare-view canvas').screenshot(), pinnedShot, 'it follows the camera');
    await s.page.getByRole('button', { name: 'Close compare' }).click();
    assert.ok(await compare.isHidden());
  });
});

// A user's first studio without --presets: the default folder starts with
// the starter presets, one per sample crown, each with the tool's picture.
describe('starter presets', () => {
  let first;
  before(async () => {
    first = await openStudio({ defaultPresets: true });
  });
  after(async () => first?.close());

  test('the starters show with their pictures, and one grows its tree', async () => {
    const { page } = first;
    await page.getByRole('button', { name: 'Presets', exact: true }).click();
    const items = page.locator('#shelf-items button.load');
    await items.first().waitFor();
    assert.deepEqual(await items.evaluateAll((buttons) => buttons.map((button) => button.dataset.preset)),
      ['broad', 'columnar', 'conical', 'lobed', 'round', 'tall', 'umbrella', 'weeping']);
    await page.waitForFunction(() => {
      const pictures = [...document.querySelectorAll('#shelf-items button.load img')];
      return pictures.length === 8 && pictures.every((img) => img.complete && img.naturalWidth === 128);
    });

    await first.waitForTree(await first.pick(ids.refresh, 1));
    const bare = await first.studio();
    await page.locator('#shelf-items button.load[data-preset="weeping"]').click();
    const weeping = await first.waitForTree(bare);
    const values = await first.settled();
    assert.equal(values[ids.branches], 1000);
    assert.equal(values[ids.renderType], 1, 'Polygonal');
    assert.equal(values[ids.twigType], 2, 'twigs down');
    assert.ok(weeping.shownPointCount > 10 * bare.shownPointCount, 'the starter\'s tree, not the default skeleton');
  });
});
