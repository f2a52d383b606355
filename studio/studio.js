// Grovecraft Studio: drives the tool through the server, one request at a
// time, and shows each new tree as soon as it is built.
import { LeavesSection } from './leaves.js';
import { Panel } from './panel.js';
import { TreeView, treeFromBytes } from './view.js';
import { GameTreeSection } from './wind.js';

const root = document;
const status = root.querySelector('#build-status');
const progressBar = root.querySelector('#build-progress');

// What the browser tests read: the shown tree and the time from an edit to
// its first frame.
const studio = (window.studio = {
  ready: false,
  buildCount: -1,
  treesShown: 0,
  shownPointCount: 0,
  lastEditToFrameMs: null,
  lastBuildMs: null,
  lastSteps: null, // where the time of the last edit went: answer, tree download, drawing
  lastError: null,
});

async function request(method, url, body) {
  const options = { method, headers: {} };
  if (method === 'POST') {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body ?? {});
  }
  const response = await fetch(url, options);
  const data = await response.json();
  if (!response.ok) throw new Error(data.error ?? `${response.status} ${response.statusText}`);
  return data;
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

// Changes go to the server one request at a time, in order: the server
// builds one tree at a time, and the page shows the state that each change
// left. Edits that wait behind a request merge, the latest value of each
// field in the place of its latest edit, and go as one request: a field
// edited many times during a build is built once, with its last value.
const waiting = []; // {url, body} or {edits: Map of control ID to value}, each with editStart
let sending = false;

function change(url, body) {
  waiting.push({ url, body, editStart: performance.now() });
  sendWaiting();
}

function edit(id, value) {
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

async function sendWaiting() {
  if (sending) return;
  sending = true;
  while (waiting.length > 0) {
    const next = waiting.shift();
    if (next.edits) {
      const edits = [...next.edits].map(([id, value]) => ({ id, value }));
      await send('/api/edit', edits.length === 1 ? edits[0] : { edits }, next.editStart);
    } else {
      await send(next.url, next.body, next.editStart);
    }
  }
  sending = false;
}

async function send(url, body, editStart) {
  const watch = watchProgress();
  try {
    const state = await request('POST', url, body);
    studio.answeredAt = performance.now();
    await applyState(state, editStart);
  } catch (error) {
    studio.lastError = error.message;
    showMessage([error.message], 'error');
    await applyState(await request('GET', '/api/state'), null);
  } finally {
    watch.stop();
  }
}

// Polls the running build's progress while a change is on its way.
function watchProgress() {
  let running = true;
  const poll = async () => {
    while (running) {
      const progress = await request('GET', '/api/progress').catch(() => null);
      if (progress && progress.building) {
        progressBar.hidden = false;
        progressBar.value = progress.total ? progress.done / progress.total : 0;
        status.textContent = `Building… ${Math.round(progress.elapsedMs)} ms`;
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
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

let panel;
let view;
let leaves;
let gameTree;

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

async function applyState(state, editStart) {
  panel.apply(state.panel, root);
  for (const message of state.messages) showMessage(message.lines, message.kind);
  showShelf(state);
  leaves.show(state.leaves);
  const build = state.build;
  // A leaf change dresses the same tree again: it is shown anew too.
  if (build.count !== studio.buildCount || state.leaves.revision !== studio.leavesRevision) {
    studio.buildCount = build.count;
    studio.leavesRevision = state.leaves.revision;
    if (build.accepted) {
      const fetchStart = performance.now();
      const tree = treeFromBytes(await download('/api/tree'));
      const drawStart = performance.now();
      view.setTree(tree);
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
        };
      }
      status.textContent = `Built in ${build.milliseconds.toFixed(1)} ms`;
    } else {
      status.textContent = `Build failed: ${build.error}`;
    }
  }
  root.querySelector('#tree-stats').textContent = `${view.pointCount} points, ${view.polygonCount} polygons`;
}

function showShelf(state) {
  const shelf = root.querySelector('#shelf');
  shelf.hidden = !state.shelfOpen;
  const items = root.querySelector('#shelf-items');
  root.querySelector('#shelf-empty').hidden = state.presets.length > 0;
  const names = state.presets.map((preset) => preset.name).join('\n');
  if (items.dataset.names === names) return;
  items.dataset.names = names;
  items.replaceChildren();
  for (const preset of state.presets) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.preset = preset.name;
    button.title = `Load ${preset.name}`;
    if (preset.thumbnail) {
      const picture = document.createElement('img');
      picture.src = `/api/presets/thumbnail.png?name=${encodeURIComponent(preset.name)}`;
      picture.alt = preset.name;
      button.append(picture);
    }
    const name = document.createElement('span');
    name.textContent = preset.name;
    button.append(name);
    button.addEventListener('click', () => change('/api/presets/load', { name: preset.name }));
    item.append(button);
    items.append(item);
  }
}

async function start() {
  const [description, state, crown] = await Promise.all([
    request('GET', '/api/panel'),
    request('GET', '/api/state'),
    request('GET', '/api/crown'),
  ]);
  panel = new Panel(description, {
    onEdit: edit,
    onPress: (id) => change('/api/press', { id }),
  });
  panel.build(root);
  leaves = new LeavesSection(root.querySelector('#leaves'), (body) => change('/api/leaves', body));
  view = new TreeView(root.querySelector('#view'));
  view.setCrown(crown);
  gameTree = new GameTreeSection(root.querySelector('#game-tree'), view, (studio.gameTree = {}));
  root.querySelector('#rebuild').addEventListener('click', () => change('/api/rebuild'));
  root.querySelector('#reset').addEventListener('click', () => change('/api/reset'));
  await applyState(state, null);
  studio.ready = true;
}

start().catch((error) => {
  studio.lastError = error.message;
  status.textContent = `The studio could not start: ${error.message}`;
});
