// The tool's panel, built from the layout the server reads out of the
// module's own controls and hints, and kept in step with the record.

const toDisplay = {
  deg: (radians) => (radians * 180) / Math.PI,
  '%': (fraction) => fraction * 100,
};
const fromDisplay = {
  deg: (degrees) => (degrees * Math.PI) / 180,
  '%': (percent) => percent / 100,
};
const unitText = { deg: '°', '%': '%', m: 'm' };

// The largest real the studio sends: the tree's points are single-precision
// numbers, and a length or factor beyond this leaves nothing to draw or
// export (a black view, or a build that fails on non-numbers).
const kLargestReal = 1e6;
const kInt32 = { min: -2147483648, max: 2147483647 };

// Whole numbers exactly; reals as the single-precision numbers they are
// stored as, to 7 significant digits, without the noise of a preset's float
// or a unit conversion.
function shown(control, value) {
  return isInteger(control) ? String(value) : String(Number(Math.fround(value).toPrecision(7)));
}

function isInteger(control) {
  return control.dataType === 'integer' || control.dataType === 'iBoolean';
}

function isNumberBox(control) {
  return !control.button && !control.choices && control.class !== 'iBoolean';
}

// The range hint in the units the panel shows.
function displayRange(control) {
  const range = control.range;
  if (!range) return null;
  const scale = control.unit === '%' ? 100 : 1;
  return { min: range.min * scale, max: range.max * scale };
}

function rangeText(control) {
  const range = displayRange(control);
  return range ? `${range.min}…${range.max}${unitText[control.unit] ?? ''}` : '';
}

function displayed(control, value) {
  const convert = toDisplay[control.unit];
  return convert ? convert(value) : value;
}

// Why the tool cannot build with a typed value (in the panel's units), or
// null when it can.
function refusal(control, text) {
  const typed = Number(text);
  if (text.trim() === '' || Number.isNaN(typed)) return 'enter a number';
  if (isInteger(control)) {
    if (!Number.isInteger(typed)) return 'takes a whole number';
    if (typed < kInt32.min || typed > kInt32.max) return 'too large to build';
    return null;
  }
  const convert = fromDisplay[control.unit];
  const value = convert ? convert(typed) : typed;
  if (!Number.isFinite(value) || Math.abs(value) > kLargestReal) return `too large to build (at most ±${kLargestReal})`;
  return null;
}

// What the field warns of for a stored value: a value outside the range
// the tool suggests still builds, but may build slowly or oddly.
function rangeWarning(control, value) {
  const range = displayRange(control);
  if (!range || value === undefined) return '';
  const shownValue = Number(shown(control, displayed(control, value)));
  if (shownValue >= range.min && shownValue <= range.max) return '';
  return `outside the usual ${rangeText(control)}`;
}

export class Panel {
  constructor(description, { onEdit, onPress, onShuffle, isBusy }) {
    this.description = description;
    this.isBusy = isBusy; // whether an edit of a control is still unanswered
    this.onEdit = onEdit;
    this.onPress = onPress;
    this.onShuffle = onShuffle;
    this.controls = new Map(description.controls.map((c) => [c.id, c]));
    this.inputs = new Map(); // control id -> element that shows its value or fires it
    this.sliders = new Map(); // control id -> its range slider
    this.shuffles = new Map(); // control id -> its shuffle button
    this.warnings = new Map(); // control id -> the note beside the field
    this.notes = new Map(); // control id -> a note of the page's own, shown until the next edit
    this.typing = new Set(); // control ids typed into but not yet committed
    this.groupPages = new Map(); // group id -> tab page
    this.tabButtons = new Map(); // group id -> tab button
    this.values = {};
  }

  build(root) {
    root.querySelector('#panel-title').textContent = this.description.title;
    const outside = root.querySelector('#outside-controls');
    for (const id of this.description.outside) this.addControl(outside, this.controls.get(id));

    const bar = root.querySelector('#tab-bar');
    const pages = root.querySelector('#tab-pages');
    for (const tabSet of this.description.tabs) {
      for (const group of tabSet.groups) {
        const button = document.createElement('button');
        button.type = 'button';
        button.role = 'tab';
        button.id = `tab-${group.id}`;
        button.textContent = group.label;
        button.dataset.group = group.id;
        button.setAttribute('aria-controls', `tab-page-${group.id}`);
        button.addEventListener('click', () => this.showTab(group.id));
        button.addEventListener('keydown', (event) => this.tabKey(event, tabSet, group.id));
        bar.append(button);
        const page = document.createElement('section');
        page.className = 'tab-page';
        page.id = `tab-page-${group.id}`;
        page.role = 'tabpanel';
        page.dataset.group = group.id;
        page.setAttribute('aria-labelledby', button.id);
        for (const id of group.members) {
          const control = this.controls.get(id);
          if (control && !control.hidden) this.addControl(page, control);
        }
        pages.append(page);
        this.groupPages.set(group.id, page);
        this.tabButtons.set(group.id, button);
      }
    }
    // Only once every page exists: showing the first hides the others.
    const first = this.description.tabs[0]?.groups[0];
    if (first) this.showTab(first.id);
  }

  showTab(groupId) {
    for (const [id, page] of this.groupPages) page.hidden = id !== groupId;
    for (const [id, button] of this.tabButtons) {
      button.setAttribute('aria-selected', String(id === groupId));
      button.tabIndex = id === groupId ? 0 : -1;
    }
  }

  // Arrow keys, Home and End move between the tabs of a set.
  tabKey(event, tabSet, groupId) {
    const order = tabSet.groups.map((group) => group.id);
    const at = order.indexOf(groupId);
    const next = {
      ArrowRight: (at + 1) % order.length,
      ArrowLeft: (at + order.length - 1) % order.length,
      Home: 0,
      End: order.length - 1,
    }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    this.showTab(order[next]);
    this.tabButtons.get(order[next]).focus();
  }

  addControl(parent, control) {
    const row = document.createElement('div');
    row.className = 'row';
    row.dataset.control = control.id;
    const inputId = `control-${control.id}`;
    if (control.button) {
      const button = document.createElement('button');
      button.type = 'button';
      button.id = inputId;
      button.textContent = control.label;
      button.addEventListener('click', () => this.onPress(control.id));
      row.append(button);
      this.inputs.set(control.id, button);
    } else {
      const label = document.createElement('label');
      label.htmlFor = inputId;
      label.textContent = control.label;
      const input = this.valueInput(control, inputId);
      row.append(label, input);
      const described = [];
      if (unitText[control.unit]) {
        const unit = document.createElement('span');
        unit.className = 'unit';
        unit.id = `unit-${control.id}`;
        unit.textContent = unitText[control.unit];
        unit.title = { m: 'metres', deg: 'degrees', '%': 'percent' }[control.unit];
        row.append(unit);
        described.push(unit.id);
      }
      const range = rangeText(control);
      if (range) {
        const hint = document.createElement('span');
        hint.className = 'range';
        hint.id = `range-${control.id}`;
        hint.textContent = range;
        hint.setAttribute('aria-label', `usual range ${range}`);
        row.append(hint);
        described.push(hint.id);
      }
      if (control.field === 'randomSeed') {
        const shuffle = document.createElement('button');
        shuffle.type = 'button';
        shuffle.className = 'shuffle';
        shuffle.textContent = '⟳';
        shuffle.title = 'Shuffle seed: a new seed, in the usual range';
        shuffle.setAttribute('aria-label', 'Shuffle seed');
        shuffle.addEventListener('click', () => this.onShuffle(control.id));
        row.append(shuffle);
        this.shuffles.set(control.id, shuffle);
      }
      if (isNumberBox(control) && control.range) row.append(this.slider(control, label.textContent));
      const warning = document.createElement('span');
      warning.className = 'warning';
      warning.id = `warning-${control.id}`;
      warning.setAttribute('aria-live', 'polite');
      row.append(warning);
      described.push(warning.id);
      this.warnings.set(control.id, warning);
      input.setAttribute('aria-describedby', described.join(' '));
    }
    parent.append(row);
    if (control.dividerAfter) {
      const divider = document.createElement('hr');
      divider.className = 'divider';
      parent.append(divider);
    }
  }

  // A slider over the range hint: dragging it edits the field as it moves
  // (the page coalesces the edits, so a build runs for the latest value).
  slider(control, labelText) {
    const range = displayRange(control);
    const slider = document.createElement('input');
    slider.type = 'range';
    slider.className = 'slider';
    slider.min = String(range.min);
    slider.max = String(range.max);
    slider.step = isInteger(control) ? String(control.range.step || 1) : String((range.max - range.min) / 200);
    slider.setAttribute('aria-label', `${labelText} slider`);
    slider.addEventListener('input', () => {
      const input = this.inputs.get(control.id);
      input.value = slider.value;
      this.commit(control, input);
    });
    this.sliders.set(control.id, slider);
    return slider;
  }

  valueInput(control, inputId) {
    let input;
    if (control.choices) {
      input = document.createElement('select');
      control.choices.forEach((text, index) => input.append(new Option(text, String(index))));
      input.addEventListener('change', () => this.onEdit(control.id, Number(input.value)));
    } else if (control.class === 'iBoolean') {
      input = document.createElement('input');
      input.type = 'checkbox';
      input.addEventListener('change', () => this.onEdit(control.id, input.checked ? 1 : 0));
    } else {
      input = document.createElement('input');
      input.type = 'number';
      const range = displayRange(control);
      // The range shapes the control; the tool takes values outside it too.
      if (range) input.placeholder = `${range.min}…${range.max}`;
      input.step = isInteger(control) && range ? String(control.range.step || 1) : 'any';
      input.addEventListener('input', () => this.typing.add(control.id));
      input.addEventListener('change', () => this.commit(control, input));
    }
    // Leaving a field shows what the record holds (a set rule may have
    // changed the value), unless an edit of it is still on its way or the
    // value was refused (the field keeps it beside the reason).
    input.addEventListener('blur', () => {
      const refused = input.getAttribute('aria-invalid') === 'true';
      if (!this.typing.has(control.id) && !this.isBusy(control.id) && !refused) this.showValue(control.id);
    });
    input.id = inputId;
    input.dataset.control = control.id;
    this.inputs.set(control.id, input);
    return input;
  }

  // A typed value: refused beside the field when the tool cannot build with
  // it, otherwise sent as an edit in record units.
  commit(control, input) {
    this.typing.delete(control.id);
    this.notes.delete(control.id);
    const problem = refusal(control, input.value);
    if (problem) {
      input.setAttribute('aria-invalid', 'true');
      this.warnings.get(control.id).textContent = `${input.value || 'empty'}: ${problem}`;
      this.warnings.get(control.id).classList.add('refused');
      return;
    }
    input.removeAttribute('aria-invalid');
    this.warnings.get(control.id).classList.remove('refused');
    const typed = Number(input.value);
    const convert = fromDisplay[control.unit];
    const value = convert ? convert(typed) : typed;
    this.showWarning(control.id, value);
    this.onEdit(control.id, value);
  }

  // A note of the page's own beside a field, until the field is edited again.
  note(id, text) {
    this.notes.set(id, text);
    this.showWarning(id);
  }

  showWarning(id, value = this.values[id]) {
    const warning = this.warnings.get(id);
    const input = this.inputs.get(id);
    if (!warning || input.getAttribute('aria-invalid') === 'true') return;
    const control = this.controls.get(id);
    // A seed of 0 that came with a preset: each build grows another tree.
    const unrepeatable = control.field === 'randomSeed' && value === 0 && !this.notes.has(id)
      ? '0: every build grows another tree, which cannot be grown again (⟳ picks a seed)'
      : '';
    warning.textContent = [this.notes.get(id), rangeWarning(control, value), unrepeatable].filter(Boolean).join('; ');
  }

  // Shows a value the page has just sent, before the record holds it.
  showSent(id, value) {
    this.typing.delete(id);
    this.showValue(id, value);
  }

  showValue(id, value = this.values[id]) {
    const input = this.inputs.get(id);
    const control = this.controls.get(id);
    if (!input || !control || value === undefined || control.button) return;
    if (control.choices) input.value = String(value);
    else if (control.class === 'iBoolean') input.checked = value !== 0;
    else {
      input.value = shown(control, displayed(control, value));
      input.removeAttribute('aria-invalid');
      this.warnings.get(id)?.classList.remove('refused');
      const slider = this.sliders.get(id);
      if (slider) slider.value = input.value;
    }
    this.showWarning(id, value);
  }

  // Shows the record's values, except in the focused field and in fields
  // whose edits have not been answered yet (busy): those keep what the user
  // put there (a focused field shows the record's value when it is left).
  apply(panelState, root, busy = new Set()) {
    this.values = panelState.values;
    for (const [id, element] of this.inputs) {
      const kept = busy.has(id) || this.typing.has(id) || element === document.activeElement;
      if (!kept) this.showValue(id);
      const disabled = panelState.enabled[id] === false;
      element.disabled = disabled;
      for (const extra of [this.sliders.get(id), this.shuffles.get(id)]) if (extra) extra.disabled = disabled;
    }
    for (const [groupId, page] of this.groupPages) {
      if (panelState.enabled[groupId] === false) page.setAttribute('aria-disabled', 'true');
      else page.removeAttribute('aria-disabled');
    }
    const message = root.querySelector('#inactive-message');
    message.textContent = panelState.messages.join(' ');
    message.hidden = panelState.messages.length === 0;
  }

  value(id) {
    return this.values[id];
  }

  // A record value as its field shows it, with its unit or choice.
  shownText(id, value) {
    const control = this.controls.get(id);
    if (!control || value === undefined) return String(value);
    if (control.choices) return control.choices[value] ?? String(value);
    if (control.class === 'iBoolean') return value ? 'on' : 'off';
    return `${shown(control, displayed(control, value))}${unitText[control.unit] ?? ''}`;
  }

  // The ID of the control that edits a record field.
  idOf(field) {
    for (const control of this.controls.values()) if (control.field === field) return control.id;
    return null;
  }
}
