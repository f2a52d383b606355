// Grovecraft Studio: drives the tool through the server, one request at a
// time, and shows each new tree as soon as it is built.
import { readChangeAnswer } from './change_answer.js';
import { LeavesSection } from './leaves.js';
import { Panel } from './panel.js';
import { EditHistory } from './history.js';
import { SeedShuffle } from './seed_shuffle.js';
import { Shelf } from './shelf.js';
import { TreeView, treeFromBytes } from './view.js';
import { GameTreeSection } from './wind.js';

const root = document;
const status = root.querySelector('#build-status');
const progressBar = root.querySelector('#build-progress');

// What the browser tests read: the shown tree and the time from an edit to
// its first frame.
const studio = (window.studio = {
  ready: false,
  idle: true, // nothing waits to be sent or answered
  buildCount: -1,
  treesShown: 0,
  shownPointCount: 0,
  lastEditToFrameMs: null,
  lastBuildMs: null,
  // Where the time of the last edit went: its answer, the tree's download,
  // drawing; within them the server's part of each request, the tree's
  // transfer, its normals and its first rendering.
  lastSteps: null,
  lastError: null,
  stale: false,
});

async function jsonAnswer(url, response) {
  const data = await response.json().catch(() => null);
  if (!response.ok || data === null) throw new Error(data?.error ?? `${url}: ${response.status} ${response.statusText}`);
  return data;
}

async function request(method, url, body) {
  const options = { method, headers: {} };
  if (method === 'POST') {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body ?? {});
  }
  return jsonAnswer(url, await fetch(url, options));
}

// A change, answered with the state it left and, when a new tree was built
// or dressed, that tree: the page says which tree it shows, and the server
// brings a newer one along in the same answer (see change_answer.js).
async function changeRequest(url, body) {
  const headers = { 'Content-Type': 'application/json' };
  if (studio.buildCount >= 0 && studio.leavesRevision !== undefined) {
    headers['X-Shown-Tree'] = `${studio.buildCount}.${studio.leavesRevision}`;
  }
  const response = await fetch(url, { method: 'POST', headers, body: JSON.stringify(body ?? {}) });
  if (!response.ok || !response.headers.get('Content-Type')?.startsWith('application/octet-stream')) {
    return { state: await jsonAnswer(url, response), tree: null };
  }
  return readChangeAnswer(response);
}

async function download(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error((await response.json()).error ?? `${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

function showMessage(lines, kind = 'info') {
  const list = root.querySelector('#messages');
  const item = document.createElement('li');
  item.className = kind;
  item.textContent = lines.join(' — ');
  item.title = 'Click to dismiss';
  item.addEventListener('click', () => item.remove());
  list.append(item);
  setTimeout(() => item.remove(), 8000);
}

let panel;
let view;
let compareView = null; // the pinned tree beside the view, while comparing
let shownTree = null;
let pinned = null; // {values, crown} of the pinned tree
let shelf;
let leaves;
let gameTree;
const history = new EditHistory();
const shuffler = new SeedShuffle();
let refreshId;
let seedId;

// Changes go to the server one request at a time, in order: the server
// builds one tree at a time, and the page shows the state that each change
// left. Edits that wait behind a request merge, the latest value of each
// field in the place of its latest edit, and go as one request: a field
// edited many times during a build is built once, with its last value.
const waiting = []; // {url, body, then} or {edits: Map of control ID to value}, each with editStart
let sending = false;
// Per control, the number of its latest edit and of the latest answered:
// a field whose latest edit is unanswered keeps what the user put there.
const editNumber = new Map();
const answeredNumber = new Map();
let edits = 0;
const sentValues = new Map(); // control ID -> the value of its latest edit

function busyControls() {
  return new Set([...editNumber].filter(([id, n]) => (answeredNumber.get(id) ?? 0) < n).map(([id]) => id));
}

function change(url, body, then) {
  waiting.push({ url, body, then, editStart: performance.now() });
  sendWaiting();
}

function edit(id, value) {
  editNumber.set(id, ++edits);
  sentValues.set(id, value);
  const last = waiting.at(-1);
  if (last?.edits) {
    last.edits.delete(id);
    last.edits.set(id, value);
    last.editStart = performance.now();
  } else {
    waiting.push({ edits: new Map([[id, value]]), editStart: performance.now() });
  }
  sendWaiting();
}

// The value of a control as the page last set or was told.
function currentValue(id) {
  return busyControls().has(id) ? sentValues.get(id) : panel.value(id);
}

function currentValues() {
  return new Map(Object.keys(panel.values).map((key) => [Number(key), currentValue(Number(key))]));
}

// An edit of the user's, recorded for undo. Seed 0 grows a tree that can
// never be grown again, so the studio picks a seed and says so.
function userEdit(id, value) {
  if (id === seedId && value === 0) {
    value = shuffler.next(0, seedRange());
    panel.note(id, `0 grows a tree that cannot be grown again: using seed ${value}`);
    panel.showSent(id, value);
  }
  if (id !== refreshId) history.record(new Map([[id, currentValue(id)]]), new Map([[id, value]]));
  edit(id, value);
  showHistoryButtons();
}

function seedRange() {
  const range = panel.controls.get(seedId)?.range;
  return range ? { min: range.min, max: range.max } : { min: 1, max: 1000 };
}

function shuffleSeed() {
  const seed = shuffler.next(currentValue(seedId) ?? 0, seedRange());
  userEdit(seedId, seed);
  panel.showSent(seedId, seed);
}

// A change that sets many fields at once (reset, preset load), recorded for
// undo once its answer shows the new values.
function recordedChange(url, body) {
  const before = currentValues();
  change(url, body, (state) => {
    const after = new Map(Object.entries(state.panel.values).map(([key, value]) => [Number(key), value]));
    after.delete(refreshId);
    history.record(before, after);
    showHistoryButtons();
  });
}

function undoOrRedo(values) {
  if (!values) return;
  for (const [id, value] of values) {
    panel.notes.delete(id);
    edit(id, value);
    panel.showSent(id, value);
  }
  showHistoryButtons();
}

function showHistoryButtons() {
  root.querySelector('#undo').disabled = !history.canUndo;
  root.querySelector('#redo').disabled = !history.canRedo;
}

async function sendWaiting() {
  if (sending) return;
  sending = true;
  studio.idle = false;
  try {
    while (waiting.length > 0) {
      const next = waiting.shift();
      if (next.edits) {
        const numbers = new Map([...next.edits.keys()].map((id) => [id, editNumber.get(id)]));
        const list = [...next.edits].map(([id, value]) => ({ id, value }));
        await send('/api/edit', list.length === 1 ? list[0] : { edits: list }, next.editStart, null, numbers);
      } else {
        await send(next.url, next.body, next.editStart, next.then, new Map());
      }
    }
  } finally {
    sending = false;
    studio.idle = true;
  }
}

let changeUrl = null; // the path of the change on its way, for its timing

// Sends one change and shows the state it left; on a failure, shows what
// the server holds now, and when even that cannot be had, waits for the
// next change: a failure never stops the edits that follow.
async function send(url, body, editStart, then, numbers) {
  const watch = watchProgress();
  const answered = () => {
    for (const [id, n] of numbers) answeredNumber.set(id, Math.max(answeredNumber.get(id) ?? 0, n));
  };
  try {
    changeUrl = url;
    performance.clearResourceTimings();
    const { state, tree } = await changeRequest(url, body);
    studio.answeredAt = performance.now();
    answered();
    await applyState(state, editStart, tree);
    await then?.(state);
  } catch (error) {
    answered();
    studio.lastError = error.message;
    showMessage([error.message], 'error');
    try {
      await applyState(await request('GET', '/api/state'), null);
    } catch (again) {
      status.textContent = `The studio cannot reach its server: ${again.message}`;
    }
  } finally {
    watch.stop();
  }
}

// Polls the running build's progress while a change is on its way, from
// 100 ms on: a quick build shows no bar, and its answer does not wait
// behind a poll.
function watchProgress() {
  let running = true;
  const poll = async () => {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      if (!running) return;
      const progress = await request('GET', '/api/progress').catch(() => null);
      if (progress && progress.building && running) {
        progressBar.hidden = false;
        progressBar.value = progress.total ? progress.done / progress.total : 0;
        status.textContent = `Building… ${Math.round(progress.elapsedMs)} ms`;
      }
    }
  };
  poll();
  return {
    stop() {
      running = false;
      progressBar.hidden = true;
    },
  };
}

// How long the server took to answer the change and to send the tree, and
// how long their bytes took to arrive, as the browser timed the requests.
function requestSteps(url) {
  const timing = (path) =>
    performance.getEntriesByType('resource').findLast((entry) => new URL(entry.name).pathname === path);
  const steps = {};
  for (const [name, entry] of [['answer', timing(url)], ['tree', timing('/api/tree')]]) {
    if (!entry) continue;
    steps[`${name}ServerMs`] = entry.responseStart - entry.requestStart;
    steps[`${name}TransferMs`] = entry.responseEnd - entry.responseStart;
  }
  return steps;
}

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

// What the shown tree was built from, and whether the last build failed:
// the panel may hold other values (edits in Manual mode, a reset), and the
// downloads hold the shown tree, never the one the panel describes.
let builtValues = null;
let lastBuildFailed = false;
let crownName = 'tree';
let builtCrownName = null; // the crown of the shown tree
let currentCrown = null;

function treeValues(values) {
  const copy = { ...values };
  delete copy[refreshId];
  return JSON.stringify(copy);
}

function showStaleness(state) {
  const stale = lastBuildFailed || (builtValues !== null && treeValues(state.panel.values) !== builtValues) ||
    (builtCrownName !== null && builtCrownName !== crownName);
  studio.stale = stale;
  root.querySelector('#stale').hidden = !stale;
  const note = root.querySelector('#downloads-note');
  const tree = `${builtCrownName ?? crownName}, seed ${shownSeed()}`;
  if (lastBuildFailed) note.textContent = `The downloads hold the last tree built (${tree}), not the failed one.`;
  else if (stale) note.textContent = `The downloads hold the tree shown (${tree}), built before the latest changes.`;
  else note.textContent = `The downloads hold the tree shown (${tree}).`;
}

function shownSeed() {
  return builtValues ? JSON.parse(builtValues)[seedId] : panel.value(seedId);
}

function downloadName(extension) {
  return `${builtCrownName ?? crownName}-seed${shownSeed()}.${extension}`;
}

function saveBlob(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

async function applyState(state, editStart, sentTree = null) {
  panel.apply(state.panel, root, busyControls());
  for (const message of state.messages) showMessage(message.lines, message.kind);
  if (state.crowns?.length) crownName = state.crowns.join('+');
  root.querySelector('#crown-name').textContent = crownName;
  shelf.show(state);
  leaves.show(state.leaves);
  const build = state.build;
  // A leaf change dresses the same tree again: it is shown anew too.
  if (build.count !== studio.buildCount || state.leaves.revision !== studio.leavesRevision) {
    studio.buildCount = build.count;
    studio.leavesRevision = state.leaves.revision;
    if (build.accepted) {
      builtValues = treeValues(state.panel.values);
      builtCrownName = crownName;
      lastBuildFailed = false;
      const fetchStart = performance.now();
      const tree = sentTree ?? treeFromBytes(await download('/api/tree'));
      const drawStart = performance.now();
      view.setTree(tree);
      shownTree = tree;
      gameTree.treeChanged();
      await nextFrame();
      const shownAt = performance.now();
      studio.treesShown += 1;
      studio.shownPointCount = view.shownPointCount();
      studio.lastBuildMs = build.milliseconds;
      if (editStart !== null) {
        studio.lastEditToFrameMs = shownAt - editStart;
        studio.lastSteps = {
          answerMs: fetchStart - editStart,
          treeMs: drawStart - fetchStart,
          drawMs: shownAt - drawStart,
          ...view.lastDrawSteps,
          ...requestSteps(changeUrl),
        };
      }
      status.textContent = `Built in ${build.milliseconds.toFixed(1)} ms`;
    } else {
      lastBuildFailed = builtValues !== null || studio.treesShown > 0;
      status.textContent = `Build failed: ${build.error}`;
    }
  }
  showStaleness(state);
  showCompareCaption(state);
  const size = view.size();
  root.querySelector('#tree-size').textContent = size
    ? `Height ${size.height.toFixed(2)} m · width ${size.width.toFixed(2)} m`
    : '';
  root.querySelector('#tree-stats').textContent = `${view.pointCount} points, ${view.polygonCount} polygons`;
}

function wireDownloads() {
  for (const link of root.querySelectorAll('#downloads a[data-format]')) {
    link.addEventListener('click', async (event) => {
      event.preventDefault();
      try {
        // The server writes the files as the command does: the .obj names
        // the .mtl saved beside it.
        const format = link.dataset.format;
        const library = format === 'obj' ? `?mtllib=${encodeURIComponent(downloadName('mtl'))}` : '';
        saveBlob(new Blob([await download(`/api/download/tree.${format}${library}`)]), downloadName(format));
      } catch (error) {
        showMessage([`${link.dataset.format.toUpperCase()} download failed`, error.message], 'error');
      }
    });
  }
  root.querySelector('#download-png').addEventListener('click', async () => {
    saveBlob(await view.picture(), downloadName('png'));
  });
}

function wireView() {
  for (const button of root.querySelectorAll('#view-tools [data-camera]')) {
    button.addEventListener('click', () => view.look(button.dataset.camera));
  }
  const spin = root.querySelector('#auto-rotate');
  spin.addEventListener('click', () => {
    const on = spin.getAttribute('aria-pressed') !== 'true';
    spin.setAttribute('aria-pressed', String(on));
    view.autoRotate(on);
  });
}

// The server takes request bodies up to 64 KiB; a file's text grows a little
// as JSON.
const kLargestUpload = 60000;

// A crown chosen or dropped: the server reads it in place of the crowns and
// builds; the view then shows its wireframe and frames it.
async function loadCrown(file) {
  if (!/\.obj$/i.test(file.name)) {
    showMessage([`${file.name}: the page takes OBJ crowns`], 'error');
    return;
  }
  if (file.size > kLargestUpload) {
    showMessage([`${file.name}: ${Math.ceil(file.size / 1024)} KB is more than the page can send (${kLargestUpload / 1000} KB)`,
      'give larger crowns on the command line'], 'error');
    return;
  }
  const text = await file.text();
  change('/api/crown', { name: file.name, text }, async () => {
    currentCrown = await request('GET', '/api/crown');
    view.setCrown(currentCrown);
  });
}

function wireCrown() {
  const chooser = root.querySelector('#crown-file');
  chooser.addEventListener('change', () => {
    if (chooser.files[0]) loadCrown(chooser.files[0]);
    chooser.value = '';
  });
  const target = root.querySelector('#view');
  target.addEventListener('dragover', (event) => {
    event.preventDefault();
    target.classList.add('dropping');
  });
  target.addEventListener('dragleave', () => target.classList.remove('dropping'));
  target.addEventListener('drop', (event) => {
    event.preventDefault();
    target.classList.remove('dropping');
    const file = event.dataTransfer?.files[0];
    if (file) loadCrown(file);
  });
}

// Pinning keeps the tree shown, with the values it was built from, in a
// second view that looks as the main view looks; the caption says which
// values differ from the panel's, so two seeds or two settings compare.
function pin() {
  if (!shownTree || !builtValues) return;
  root.querySelector('#compare').hidden = false;
  root.querySelector('#unpin').hidden = false;
  if (!compareView) {
    compareView = new TreeView(root.querySelector('#compare-view'), { controls: false });
    view.controls.addEventListener('change', () => compareView?.follow(view));
  }
  compareView.setCrown(currentCrown);
  compareView.setTree(shownTree);
  compareView.follow(view);
  pinned = { values: JSON.parse(builtValues), crown: crownName };
  showCompareCaption({ panel: { values: panel.values } });
}

function unpin() {
  root.querySelector('#compare').hidden = true;
  root.querySelector('#unpin').hidden = true;
  pinned = null;
}

function showCompareCaption(state) {
  if (!pinned) return;
  const differences = [];
  for (const [key, value] of Object.entries(pinned.values)) {
    const now = state.panel.values[key];
    if (now === value) continue;
    const control = panel.controls.get(Number(key));
    differences.push(`${control?.label ?? key} ${panel.shownText(Number(key), value)} → ${panel.shownText(Number(key), now)}`);
  }
  if (pinned.crown !== crownName) differences.unshift(`crown ${pinned.crown} → ${crownName}`);
  root.querySelector('#compare-caption').textContent = differences.length
    ? `Right: the pinned tree. Changed since: ${differences.join(', ')}`
    : 'Pinned: the same settings as the panel';
}

function wireHistory() {
  root.querySelector('#undo').addEventListener('click', () => undoOrRedo(history.undo()));
  root.querySelector('#redo').addEventListener('click', () => undoOrRedo(history.redo()));
  // Text fields keep the browser's own undo of what is being typed.
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.target.matches('input[type=number], input[type=text]')) return;
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) undoOrRedo(history.undo());
    else if ((key === 'z' && event.shiftKey) || key === 'y') undoOrRedo(history.redo());
    else return;
    event.preventDefault();
  });
  showHistoryButtons();
}

async function start() {
  const [description, state, crown] = await Promise.all([
    request('GET', '/api/panel'),
    request('GET', '/api/state'),
    request('GET', '/api/crown'),
  ]);
  const addPresetId = description.controls.find((control) => control.label === 'Add Preset')?.id;
  shelf = new Shelf(root, {
    load: (name) => recordedChange('/api/presets/load', { name }),
    add: (name) => change('/api/press', { id: addPresetId, name }),
    change,
    suggestedName: () => `${crownName} seed ${currentValue(seedId)}`,
    showMessage,
  });
  panel = new Panel(description, {
    onEdit: userEdit,
    onPress: (id) => (id === addPresetId ? shelf.askName() : change('/api/press', { id })),
    onShuffle: shuffleSeed,
    isBusy: (id) => busyControls().has(id),
  });
  refreshId = panel.idOf('refreshMode');
  seedId = panel.idOf('randomSeed');
  panel.build(root);
  leaves = new LeavesSection(root.querySelector('#leaves'), (body) => change('/api/leaves', body));
  view = new TreeView(root.querySelector('#view'));
  currentCrown = crown;
  view.setCrown(crown);
  root.querySelector('#pin').addEventListener('click', pin);
  root.querySelector('#unpin').addEventListener('click', unpin);
  gameTree = new GameTreeSection(root.querySelector('#game-tree'), view, (studio.gameTree = {}));
  root.querySelector('#rebuild').addEventListener('click', () => change('/api/rebuild'));
  root.querySelector('#stale-rebuild').addEventListener('click', () => change('/api/rebuild'));
  root.querySelector('#reset').addEventListener('click', () => recordedChange('/api/reset'));
  wireDownloads();
  wireView();
  wireHistory();
  wireCrown();
  await applyState(state, null);
  studio.ready = true;
}

start().catch((error) => {
  studio.lastError = error.message;
  status.textContent = `The studio could not start: ${error.message}`;
});
