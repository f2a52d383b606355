// Browser tests of grovecraft studio: the page in Debian's chromium, driven
// by playwright-core, against a real `grovecraft studio` server.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

function onPath(names) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const chromiumPath = onPath(['chromium', 'chromium-browser']);
if (!chromiumPath) {
  console.log('studio_browser skipped: chromium is not on PATH (scripts/install-deps installs it)');
  process.exit(77);
}
const { chromium } = await import('playwright-core').catch(() => {
  throw new Error('playwright-core is missing: run `npm ci` in tests/studio (scripts/install-deps does)');
});

const command = process.env.GROVECRAFT;
const sourceDir = process.env.GC_SOURCE_DIR ?? path.resolve(import.meta.dirname, '../..');
assert.ok(command, 'GROVECRAFT must name the grovecraft command');
const crown = path.join(sourceDir, 'samples/round.obj');

const kBranches = 32770;
const kRefresh = 32800;
const kAddPreset = 32799;
const kRenderType = 32792;
const kTwigType = 32823;
const kSegments = 32771;
const kSubSegments = 32813;
const kChoices = [kRefresh, kRenderType, kTwigType];

// One server and one browser for the whole file.
let server;
let url;
let browser;
let profile;
let page;

async function startServer(presets) {
  const child = spawn(command, ['studio', crown, '--port', '0', '--presets', presets], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (data) => (errors += data));
  const address = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const match = /Grovecraft Studio: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (match) resolve(match[1]);
    });
    child.on('exit', (code) => reject(new Error(`grovecraft studio exited (${code}): ${errors}`)));
  });
  return { child, address };
}

let presets;

before(async () => {
  presets = mkdtempSync(path.join(tmpdir(), 'grovecraft-studio-presets-'));
  ({ child: server, address: url } = await startServer(presets));
  profile = mkdtempSync(path.join(tmpdir(), 'grovecraft-studio-profile-'));
  const isRoot = process.getuid?.() === 0;
  browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    // Without root the browser keeps its sandbox; as root it cannot, and
    // playwright-core then passes --no-sandbox itself.
    chromiumSandbox: !isRoot,
    args: [
      '--headless',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
    viewport: { width: 1280, height: 800 },
  });
  page = browser.pages()[0] ?? (await browser.newPage());
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.studio?.ready || window.studio?.lastError);
  assert.equal(await page.evaluate(() => window.studio.lastError), null);
});

after(async () => {
  await browser?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
  if (presets) rmSync(presets, { recursive: true, force: true });
  if (server && server.exitCode === null) {
    const exited = new Promise((resolve) => server.on('exit', resolve));
    server.kill('SIGTERM');
    assert.equal(await exited, 0, 'the studio stops cleanly on SIGTERM');
  }
});

const studio = () => page.evaluate(() => ({ ...window.studio }));
const input = (id) => page.locator(`#control-${id}`);

async function showTabOf(id) {
  const group = await page.evaluate((control) => {
    const page = document.querySelector(`#control-${control}`)?.closest('.tab-page');
    return page ? page.dataset.group : null;
  }, id);
  if (group) await page.locator(`#tab-bar button[data-group="${group}"]`).click();
}

// Types a value into a control as a user does; returns what the page
// showed before, for waitForTree.
async function typeValue(id, value) {
  const before = await studio();
  await showTabOf(id);
  await input(id).fill(String(value));
  await input(id).press('Enter');
  return before;
}

async function waitForTree(after) {
  await page.waitForFunction((shown) => window.studio.treesShown > shown, after.treesShown);
  return studio();
}

// Picks a choice (playwright reports the pick even when it is the current
// one, as a user picking "Manual" again); returns what the page showed before.
async function pick(id, index) {
  const before = await studio();
  await showTabOf(id);
  await input(id).selectOption(String(index));
  return before;
}

// The page's state once every change sent so far has been answered.
async function settled() {
  await page.waitForFunction(async () => {
    const response = await fetch('/api/progress');
    return !(await response.json()).building;
  });
  return page.evaluate(async () => (await (await fetch('/api/state')).json()).panel.values);
}

describe('panel', () => {
  test('shows every control of every tab with its label, unit and choices', async () => {
    const description = await page.evaluate(async () => (await fetch('/api/panel')).json());
    assert.equal(await page.locator('#panel-title').textContent(), "Vantor's Grovecraft 1.5");
    assert.deepEqual(await page.locator('#tab-bar button').allTextContents(), ['Tree', 'Twig', 'Advanced']);
    for (const label of ['About', 'Presets', 'Add Preset']) {
      await assert.doesNotReject(page.getByRole('button', { name: label, exact: true }).waitFor({ state: 'visible' }));
    }

    const shown = description.controls.filter((c) => !c.hidden);
    assert.equal(shown.length, 47, 'every control but the enable rule\'s carrier');
    assert.equal(await page.locator('#control-32791').count(), 0, 'the carrier is not shown');
    for (const tab of description.tabs[0].groups) {
      await page.locator(`#tab-bar button[data-group="${tab.id}"]`).click();
      for (const id of tab.members) {
        await assert.doesNotReject(input(id).waitFor({ state: 'visible', timeout: 2000 }), `control ${id}`);
        const label = description.controls.find((c) => c.id === id).label;
        const row = page.locator(`.row[data-control="${id}"]`);
        assert.equal(await row.locator('label').textContent(), label);
      }
    }

    // Units and choices as the tool describes them.
    const row = (id) => page.locator(`.row[data-control="${id}"]`);
    await showTabOf(32772);
    assert.equal(await row(32772).locator('.unit').textContent(), '°');
    assert.equal(await input(32772).inputValue(), '11.45916', 'Branch crookedness 0.2 rad in degrees, 7 digits');
    assert.equal(await row(32777).locator('.unit').textContent(), '%');
    assert.equal(await input(32777).inputValue(), '40', 'Tree center 0.4 as a percent');
    assert.deepEqual(await input(32792).locator('option').allTextContents(), ['Skeleton', 'Polygonal', 'SubD']);
    assert.deepEqual(await input(kRefresh).locator('option').allTextContents(), ['Manual', 'RealTime']);
  });
});

describe('refresh', () => {
  test('in RealTime an edit of Branches rebuilds and the shown tree changes', async () => {
    const before = await waitForTree(await pick(kRefresh, 1)); // picking RealTime asks for one build
    const shownBefore = before.shownPointCount;
    const afterEdit = await waitForTree(await typeValue(kBranches, 60));
    assert.notEqual(afterEdit.shownPointCount, shownBefore);
    assert.equal((await settled())[kBranches], 60);
  });

  test('in Manual an edit waits until Rebuild asks for the tree', async () => {
    await pick(kRefresh, 0);
    await settled();
    const before = await studio();
    await typeValue(kBranches, 90);
    const values = await settled();
    assert.equal(values[kBranches], 90, 'the edit is stored');
    const waiting = await studio();
    assert.equal(waiting.treesShown, before.treesShown, 'no new tree');
    assert.equal(waiting.shownPointCount, before.shownPointCount);
    assert.equal(await input(kBranches).inputValue(), '90');

    await page.locator('#rebuild').click();
    const rebuilt = await waitForTree(before);
    assert.notEqual(rebuilt.shownPointCount, before.shownPointCount);
  });
});

describe('edits during a build', () => {
  test('several edits of a field while a tree is built send and build only the last value', async () => {
    // A large tree in Manual mode (stored, not built); picking RealTime
    // then builds it, and the edits below arrive while it is built.
    await pick(kRefresh, 0);
    await settled();
    await pick(kRenderType, 1);
    await pick(kTwigType, 5);
    await typeValue(kSegments, 25);
    await typeValue(kSubSegments, 4);
    await typeValue(kBranches, 2000);
    await settled();
    const before = await page.evaluate(async () => (await (await fetch('/api/state')).json()).build.count);
    const edits = [];
    const record = (request) => {
      if (request.url().endsWith('/api/edit')) edits.push(request.postDataJSON());
    };
    page.on('request', record);
    const started = await pick(kRefresh, 1);
    await page.waitForFunction(async () => (await (await fetch('/api/progress')).json()).building);
    // The server stands still while the edits are typed, so that the build
    // outlasts them however fast it is; the page meanwhile waits for it.
    process.kill(server.pid, 'SIGSTOP');
    try {
      for (const value of [1500, 1000, 60]) await typeValue(kBranches, value);
    } finally {
      process.kill(server.pid, 'SIGCONT');
    }
    const stillBuilding = await page.evaluate(async () => (await (await fetch('/api/progress')).json()).building);
    assert.ok(stillBuilding, 'the edits were typed while the large tree was built');
    await page.waitForFunction((shown) => window.studio.treesShown >= shown + 2, started.treesShown);
    const values = await settled();
    page.off('request', record);

    assert.deepEqual(edits, [{ id: kRefresh, value: 1 }, { id: kBranches, value: 60 }], 'one request, the last value');
    assert.equal(values[kBranches], 60);
    assert.equal(await input(kBranches).inputValue(), '60');
    const shown = await studio();
    assert.equal(shown.buildCount, before + 2, 'the large tree, then the last value');
    assert.equal(shown.treesShown, started.treesShown + 2);

    // The shown tree is that of 60 branches: building it again shows as many points.
    await page.locator('#rebuild').click();
    const rebuilt = await waitForTree(shown);
    assert.equal(rebuilt.shownPointCount, shown.shownPointCount);
    await page.locator('#reset').click();
    await settled();
  });
});

describe('presets', () => {
  test('a loaded preset shows its values on the panel and grows its tree', async () => {
    await waitForTree(await pick(kRefresh, 1));
    const saved = await waitForTree(await typeValue(kBranches, 120));
    await page.getByRole('button', { name: 'Add Preset', exact: true }).click();
    await page.locator('#preset-name-dialog').getByRole('button', { name: 'Add' }).click();
    const item = page.locator('#shelf-items button.load').first();
    await item.waitFor({ state: 'visible' });
    const picture = item.locator('img');
    await picture.waitFor();
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await picture.elementHandle());
    assert.equal(await picture.evaluate((img) => [img.naturalWidth, img.naturalHeight].join('x')), '128x128');

    const other = await waitForTree(await typeValue(kBranches, 40));
    assert.notEqual(other.shownPointCount, saved.shownPointCount);

    await item.click();
    const loaded = await waitForTree(other);
    await showTabOf(kBranches);
    assert.equal(await input(kBranches).inputValue(), '120');
    assert.equal(loaded.shownPointCount, saved.shownPointCount, 'the preset grows the same tree again');
  });
});

describe('leaves', () => {
  test('a leaf kind and its fields dress the shown tree without a build', async () => {
    await waitForTree(await pick(kRefresh, 1));
    const bare = await waitForTree(await pick(kRenderType, 1));
    assert.ok(await page.locator('#leaves-kind').isVisible());
    assert.ok(await page.locator('#leaves-fields').isHidden());

    let before = await studio();
    await page.locator('#leaves-kind').selectOption('broadleaf');
    const dressed = await waitForTree(before);
    assert.equal(dressed.buildCount, bare.buildCount, 'no build');
    assert.ok(dressed.shownPointCount > bare.shownPointCount, 'the leaves are shown');
    const density = page.locator('[data-leaf-field="leaves.density"]');
    assert.equal(await density.inputValue(), '40');

    before = await studio();
    await density.fill('0');
    await density.press('Enter');
    const none = await waitForTree(before);
    assert.equal(none.shownPointCount, bare.shownPointCount, 'no leaves at density 0');

    before = await studio();
    await page.locator('#leaves-kind').selectOption('none');
    assert.equal((await waitForTree(before)).shownPointCount, bare.shownPointCount);
    assert.ok(await page.locator('#leaves-fields').isHidden());
  });
});

describe('view', () => {
  test('the 3D view is not one uniform colour', async () => {
    const shot = await page.locator('#view canvas').screenshot();
    const colours = await page.evaluate(async (base64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const seen = new Set();
      for (let k = 0; k < pixels.length && seen.size < 1000; k += 4) {
        seen.add((pixels[k] << 16) | (pixels[k + 1] << 8) | pixels[k + 2]);
      }
      return seen.size;
    }, shot.toString('base64'));
    assert.ok(colours > 10, `the view shows ${colours} colours`);
  });

  test('wind sways the tree from the file\'s attributes, and each level of detail shows with its triangles', async () => {
    await waitForTree(await pick(kRefresh, 1));
    await waitForTree(await pick(kRenderType, 1));
    await page.locator('#wind-on').check();
    await page.waitForFunction(() => window.studio.gameTree.levels || window.studio.gameTree.lastError);
    const game = (await studio()).gameTree;
    assert.equal(game.lastError, undefined);
    assert.equal(game.windAttributes, true, 'every mesh has _WIND and _PIVOT');
    assert.equal(game.levels.length, 3);
    assert.ok(game.levels[0] > game.levels[1] && game.levels[1] > game.levels[2], `triangles ${game.levels}`);
    assert.equal(game.shownLevel, 0);
    // The tree moves: two frames of the swaying tree differ.
    const canvas = page.locator('#view canvas');
    const first = await canvas.screenshot();
    await page.waitForFunction((t) => window.studio.gameTree.windTime > t + 0.5, game.windTime ?? 0);
    assert.notDeepEqual(await canvas.screenshot(), first, 'the wind moves the tree');

    await page.locator('#lod-level').selectOption('2');
    await page.waitForFunction(() => window.studio.gameTree.shownLevel === 2);
    assert.match(await page.locator('#lod-level option[value="2"]').textContent(), new RegExp(`${game.levels[2]} triangles`));
    await page.locator('#wind-on').uncheck();
    await page.locator('#lod-level').selectOption('tool');
    await page.waitForFunction(() => window.studio.gameTree.shownLevel === null);
  });

  test('time from an edit to the new frame (printed, not asserted)', async () => {
    await waitForTree(await pick(kRefresh, 1));
    await waitForTree(await pick(kRenderType, 0));
    await waitForTree(await pick(kTwigType, 0));
    for (const [label, edits] of [
      ['default settings (150 branches)', [[kBranches, 150]]],
      ['1,000 branches', [[kBranches, 1000]]],
      ['1,000 branches, Polygonal', [[kRenderType, 1]]],
      ['2,000 branches, Polygonal with twigs', [[kTwigType, 5], [kBranches, 2000]]],
    ]) {
      for (const [id, value] of edits) {
        const before = kChoices.includes(id) ? await pick(id, value) : await typeValue(id, value);
        const shown = await waitForTree(before);
        console.log(
          `edit to frame, ${label}: ${shown.lastEditToFrameMs.toFixed(1)} ms ` +
            `(build ${shown.lastBuildMs.toFixed(1)} ms; answer ${shown.lastSteps.answerMs.toFixed(1)}, ` +
            `tree ${shown.lastSteps.treeMs.toFixed(1)}, draw ${shown.lastSteps.drawMs.toFixed(1)} ms; ` +
            `${shown.shownPointCount} points)`,
        );
      }
    }
  });
});
