// How the studio's page looks: the first view against stored pictures at
// two window sizes (to catch layout breaks), and axe-core's accessibility
// checks on the page's main states.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openStudio } from './studio_harness.mjs';

const pictures = path.join(import.meta.dirname, 'look');
const update = process.env.GC_UPDATE_LOOK === '1';

// The share of pixels that differ, compared in the browser after both
// pictures are scaled down to an eighth (which evens out the software
// renderer's antialiasing and the build time in the status line): a pixel
// differs when a channel is off by more than 40 of 255.
async function differingShare(page, shot, reference) {
  return page.evaluate(
    async ([a, b]) => {
      const pixels = async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const width = Math.ceil(image.width / 8);
        const height = Math.ceil(image.height / 8);
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext('2d');
        context.imageSmoothingQuality = 'high';
        context.drawImage(image, 0, 0, width, height);
        return { width, height, data: context.getImageData(0, 0, width, height).data };
      };
      const [x, y] = [await pixels(a), await pixels(b)];
      if (x.width !== y.width || x.height !== y.height) return 1;
      let differing = 0;
      for (let k = 0; k < x.data.length; k += 4) {
        const off = Math.max(...[0, 1, 2].map((c) => Math.abs(x.data[k + c] - y.data[k + c])));
        if (off > 40) differing += 1;
      }
      return differing / (x.data.length / 4);
    },
    [shot.toString('base64'), reference.toString('base64')],
  );
}

describe('the first view', () => {
  for (const viewport of [
    { width: 1400, height: 900 },
    { width: 1280, height: 720 },
  ]) {
    const name = `first-view-${viewport.width}x${viewport.height}.png`;
    test(`at ${viewport.width}×${viewport.height} looks as stored (${name})`, async () => {
      const s = await openStudio({ viewport });
      try {
        await s.page.waitForFunction(() => window.studio.treesShown >= 1);
        await s.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
        const shot = await s.page.screenshot();
        const file = path.join(pictures, name);
        if (update || !existsSync(file)) {
          mkdirSync(pictures, { recursive: true });
          writeFileSync(file, shot);
          console.log(`stored ${file}`);
          return;
        }
        const share = await differingShare(s.page, shot, readFileSync(file));
        if (share > 0.02) writeFileSync(path.join(pictures, `actual-${name}`), shot);
        assert.ok(share <= 0.02, `${(share * 100).toFixed(2)}% of the view differs from ${name} (actual-${name} kept)`);
      } finally {
        await s.close();
      }
    });
  }

  test('at 1280×720 the presets shelf leaves the whole tree in sight', async () => {
    const s = await openStudio({ viewport: { width: 1280, height: 720 } });
    try {
      await s.page.getByRole('button', { name: 'Presets', exact: true }).click();
      await s.page.locator('#shelf').waitFor({ state: 'visible' });
      const [view, shelf] = await Promise.all(['#view', '#shelf'].map((id) => s.page.locator(id).boundingBox()));
      assert.ok(shelf.y >= view.y + view.height - 1, 'the shelf lies below the view, not over it');
      assert.ok(view.height > 300, `the view keeps ${view.height} px`);
    } finally {
      await s.close();
    }
  });
});

describe('accessibility', () => {
  const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

  test('axe-core finds nothing serious or critical in the main states of the page', async () => {
    const s = await openStudio();
    try {
      const findings = async (state) => {
        await s.page.addScriptTag({ path: axePath });
        const result = await s.page.evaluate(() => window.axe.run(document));
        return result.violations
          .filter((violation) => ['serious', 'critical'].includes(violation.impact))
          .map((violation) => `${state}: ${violation.id} (${violation.nodes.map((node) => node.target).join(', ')})`);
      };
      const found = [...(await findings('first load'))];
      await s.page.locator('#tab-bar button', { hasText: 'Advanced' }).click();
      await s.page.getByRole('button', { name: 'Presets', exact: true }).click();
      await s.typeValue(32770, 5000); // a range warning beside the field
      await s.settled();
      found.push(...(await findings('Advanced tab, shelf, warning')));
      await s.page.getByRole('button', { name: 'Add Preset', exact: true }).click();
      found.push(...(await findings('name dialog')));
      assert.deepEqual(found, []);
    } finally {
      await s.close();
    }
  });

  test('tabs are tab panels the arrow keys move between', async () => {
    const s = await openStudio();
    try {
      const tabs = s.page.getByRole('tab');
      assert.equal(await tabs.count(), 3);
      for (const tab of await tabs.all()) {
        const panel = await tab.getAttribute('aria-controls');
        assert.equal(await s.page.locator(`#${panel}`).getAttribute('role'), 'tabpanel');
      }
      await tabs.first().focus();
      for (const [key, selected] of [['ArrowRight', 'Twig'], ['ArrowRight', 'Advanced'], ['ArrowRight', 'Tree'],
        ['ArrowLeft', 'Advanced'], ['Home', 'Tree'], ['End', 'Advanced']]) {
        await s.page.keyboard.press(key);
        const focused = await s.page.evaluate(() => document.activeElement.textContent);
        assert.equal(focused, selected, key);
        assert.equal(await s.page.locator('.tab-page:visible').getAttribute('aria-labelledby'),
          await s.page.getByRole('tab', { name: selected }).getAttribute('id'));
      }
      assert.ok(await s.page.getByRole('img', { name: /3D view of the tree/ }).isVisible());
      assert.equal(await s.page.locator('#build-status').getAttribute('aria-live'), 'polite');
    } finally {
      await s.close();
    }
  });
});
