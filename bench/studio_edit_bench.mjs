// Edit-to-frame in the studio as a user meets it: a real `grovecraft studio`
// server and its page in headless Chromium, the seed typed N times at the
// defaults and N times at 2,000 branches Polygonal with twigs, each edit
// timed by the page itself (window.studio.lastEditToFrameMs, from the edit
// to the first frame that shows its tree). Prints the median and best of
// each size and the median of each step the page reports.
//
//   GROVECRAFT=build/cli/grovecraft node bench/studio_edit_bench.mjs [N]
//
// Pin it (taskset) to keep the server and the browser off busy cores: both
// inherit the script's cores. A benchmark, not a test: nothing is asserted.
import { ids, openStudio } from '../tests/studio/studio_harness.mjs';

const editCount = Number(process.argv[2] ?? 20);
if (!Number.isInteger(editCount) || editCount < 1) {
  console.error(`studio_edit_bench: the number of edits must be a whole number above 0, not ${process.argv[2]}`);
  process.exit(2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

// A seed committed in its field as Enter commits it (the change event),
// without the browser driver's own steps around a typed value, which take
// far longer than the edit.
async function commitSeed(page, seed) {
  const before = await page.evaluate(() => window.studio.treesShown);
  await page.evaluate(
    ([id, value]) => {
      const input = document.querySelector(`#control-${id}`);
      input.value = String(value);
      input.dispatchEvent(new Event('change'));
    },
    [ids.seed, seed],
  );
  await page.waitForFunction((shown) => window.studio.treesShown > shown, before);
  return page.evaluate(() => ({ ...window.studio }));
}

// The seed edited editCount times (after one edit that is not counted, which
// warms the caches of that size), every edit waited for until its frame.
async function timeSeedEdits(studio, firstSeed) {
  const shown = [];
  for (let k = 0; k <= editCount; ++k) {
    const state = await commitSeed(studio.page, firstSeed + k);
    if (k > 0) shown.push(state);
  }
  return shown;
}

function report(label, shown) {
  const totals = shown.map((state) => state.lastEditToFrameMs);
  console.log(`${label}: ${shown.at(-1).shownPointCount} points, ${shown.length} edits`);
  console.log(`  edit to frame    median ${ms(median(totals))}, best ${ms(Math.min(...totals))}, ` +
    `worst ${ms(Math.max(...totals))}`);
  console.log(`  build (server)   median ${ms(median(shown.map((state) => state.lastBuildMs)))}`);
  // The steps the page timed, each over the edits that timed it (the
  // browser's request timings can be missing).
  const steps = new Set(shown.flatMap((state) => Object.keys(state.lastSteps ?? {})));
  for (const step of steps) {
    const times = shown.map((state) => state.lastSteps?.[step]).filter((time) => time !== undefined);
    console.log(`  ${step.padEnd(16)} median ${ms(median(times))}`);
  }
}

// Sets a field and waits for its tree, unless it holds that value already.
async function setField(studio, id, value) {
  const values = await studio.settled();
  if (values[id] !== value) await studio.waitForTree(await studio.set(id, value));
}

const studio = await openStudio({ webgl: 'chromium' });
try {
  const values = await studio.settled();
  // RealTime: every edit builds (a change of mode alone builds nothing).
  if (values[ids.refresh] !== 1) await studio.pick(ids.refresh, 1);
  await studio.settled();
  report('defaults', await timeSeedEdits(studio, 100));
  await setField(studio, ids.renderType, 1);
  await setField(studio, ids.twigType, 5);
  await setField(studio, ids.branches, 2000);
  report('2,000 branches, Polygonal with twigs', await timeSeedEdits(studio, 200));
} finally {
  await studio.close();
}
