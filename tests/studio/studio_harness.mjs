// What the studio's browser tests share: a real `grovecraft studio` server,
// Debian's chromium driven by playwright-core, and the steps a user takes.
import { spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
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

export const chromiumPath = onPath(['chromium', 'chromium-browser']);
if (!chromiumPath) {
  console.log('studio browser test skipped: chromium is not on PATH (scripts/install-deps installs it)');
  process.exit(77);
}
const { chromium } = await import('playwright-core').catch(() => {
  throw new Error('playwright-core is missing: run `npm ci` in tests/studio (scripts/install-deps does)');
});

const chromiumArgs = ['--headless', '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run'];
// How the page's WebGL is drawn. The tests use Mesa's llvmpipe (ANGLE on
// EGL): chromium's own software renderer takes seconds per frame of a
// thousand-branch tree on a small, busy machine. The edit-to-frame
// benchmark uses chromium's own, which draws one frame of a tree faster on
// cores of its own.
const webglArgs = {
  mesa: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
  chromium: ['--disable-gpu'],
};

export const command = process.env.GROVECRAFT;
export const sourceDir = process.env.GC_SOURCE_DIR ?? path.resolve(import.meta.dirname, '../..');
assert.ok(command, 'GROVECRAFT must name the grovecraft command');

export const ids = {
  branches: 32770,
  segments: 32771,
  crookedness: 32772,
  branchThickness: 32775,
  trunkThickness: 32776,
  treeCenter: 32777,
  seed: 32786,
  renderType: 32792,
  addPreset: 32799,
  refresh: 32800,
  subSegments: 32813,
  trunks: 32816,
  twigType: 32823,
};
const choiceIds = [ids.refresh, ids.renderType, ids.twigType];

// A studio server on a free port with its own presets folder, a browser
// profile and one page open on it, at the viewport given. With
// defaultPresets the studio uses the user's default folder, as on its first
// use: XDG_DATA_HOME is a new empty folder.
export async function openStudio({
  crown = 'round.obj', viewport = { width: 1280, height: 800 }, defaultPresets = false, webgl = 'mesa',
} = {}) {
  const presets = mkdtempSync(path.join(tmpdir(), 'grovecraft-studio-presets-'));
  const profile = mkdtempSync(path.join(tmpdir(), 'grovecraft-studio-profile-'));
  const presetOptions = defaultPresets ? [] : ['--presets', presets];
  const child = spawn(command, ['studio', path.join(sourceDir, 'samples', crown), '--port', '0', ...presetOptions], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: defaultPresets ? { ...process.env, XDG_DATA_HOME: presets } : process.env,
  });
  let errors = '';
  child.stderr.on('data', (data) => (errors += data));
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (data) => {
      out += data;
      const match = /Grovecraft Studio: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (match) resolve(match[1]);
    });
    child.on('exit', (code) => reject(new Error(`grovecraft studio exited (${code}): ${errors}`)));
  });
  const isRoot = process.getuid?.() === 0;
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    chromiumSandbox: !isRoot,
    args: [...chromiumArgs, ...webglArgs[webgl]],
    viewport,
    acceptDownloads: true,
  });
  const page = browser.pages()[0] ?? (await browser.newPage());
  // Builds under the sanitizers take many times longer than in a release build.
  page.setDefaultTimeout(90000);
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.studio?.ready || window.studio?.lastError);
  assert.equal(await page.evaluate(() => window.studio.lastError), null);

  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
    rmSync(presets, { recursive: true, force: true });
    if (child.exitCode === null) {
      const exited = new Promise((resolve) => child.on('exit', resolve));
      child.kill('SIGTERM');
      assert.equal(await exited, 0, 'the studio stops cleanly on SIGTERM');
    }
  };
  return { page, url, browser, close, presets, ...steps(page) };
}

// The steps of a user on one page.
function steps(page) {
  const studio = () => page.evaluate(() => ({ ...window.studio }));
  const input = (id) => page.locator(`#control-${id}`);
  const row = (id) => page.locator(`.row[data-control="${id}"]`);

  async function showTabOf(id) {
    const group = await page.evaluate((control) => {
      const tabPage = document.querySelector(`#control-${control}`)?.closest('.tab-page');
      return tabPage ? tabPage.dataset.group : null;
    }, id);
    if (group) await page.locator(`#tab-bar button[data-group="${group}"]`).click();
  }

  // Types a value and commits it with Enter; returns what the page showed
  // before, for waitForTree.
  async function typeValue(id, value) {
    const before = await studio();
    await showTabOf(id);
    await input(id).fill(String(value));
    await input(id).press('Enter');
    return before;
  }

  // Picks a choice, or sets a choice or a value by the control's kind.
  async function pick(id, index) {
    const before = await studio();
    await showTabOf(id);
    await input(id).selectOption(String(index));
    return before;
  }

  const set = (id, value) => (choiceIds.includes(id) ? pick(id, value) : typeValue(id, value));

  async function waitForTree(after) {
    await page.waitForFunction((shown) => window.studio.treesShown > shown, after.treesShown);
    return studio();
  }

  // The stored values once every change sent so far has been answered.
  async function settled() {
    await page.waitForFunction(() => window.studio?.ready && window.studio.idle);
    await page.waitForFunction(async () => !(await (await fetch('/api/progress')).json()).building);
    return page.evaluate(async () => (await (await fetch('/api/state')).json()).panel.values);
  }

  // Back to the defaults in Manual mode and their tree, with nothing
  // waiting; with the crown given (an OBJ file's name and text) in place.
  async function restart(crown = null) {
    await settled();
    await page.evaluate(async (crownFile) => {
      const post = (url, body) =>
        fetch(url, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      if (crownFile) await post('/api/crown', crownFile);
      await post('/api/reset', {});
      await post('/api/rebuild', {});
    }, crown);
    await page.reload();
    await page.waitForFunction(() => window.studio?.ready);
  }

  return { studio, input, row, showTabOf, typeValue, pick, set, waitForTree, settled, restart };
}
