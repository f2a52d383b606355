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

// Whole numbers exactly; reals to eight significant digits, enough to show
// what was typed without the tail of a unit conversion.
function shown(control, value) {
  return isInteger(control) ? String(value) : String(Number(value.toPrecision(8)));
}

function isInteger(control) {
  return control.dataType === 'integer' || control.dataType === 'iBoolean';
}

function rangeText(control) {
  const range = control.range;
  if (!range) return '';
  const scale = control.unit === '%' ? 100 : 1;
  const unit = control.unit === 'deg' ? '°' : control.unit;
  return `${range.min * scale}…${range.max * scale}${unit}`;
}

export class Panel {
  constructor(description, { onEdit, onPress }) {
    this.description = description;
    this.onEdit = onEdit;
    this.onPress = onPress;
    this.controls = new Map(description.controls.map((c) => [c.id, c]));
    this.inputs = new Map(); // control id -> element that shows its value or fires it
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
      tabSet.groups.forEach((group, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.role = 'tab';
        button.textContent = group.label;
        button.dataset.group = group.id;
        button.addEventListener('click', () => this.showTab(group.id));
        bar.append(button);
        const page = document.createElement('section');
        page.className = 'tab-page';
        page.dataset.group = group.id;
        page.setAttribute('aria-label', group.label);
        for (const id of group.members) {
          const control = this.controls.get(id);
          if (control && !control.hidden) this.addControl(page, control);
        }
        pages.append(page);
        this.groupPages.set(group.id, page);
        this.tabButtons.set(group.id, button);
        if (index === 0) this.showTab(group.id);
      });
    }
  }

  showTab(groupId) {
    for (const [id, page] of this.groupPages) page.hidden = id !== groupId;
    for (const [id, button] of this.tabButtons) button.setAttribute('aria-selected', String(id === groupId));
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
      row.append(label, this.valueInput(control, inputId));
      if (control.unit && control.unit !== 'm') {
        const unit = document.createElement('span');
        unit.className = 'unit';
        unit.textContent = control.unit === 'deg' ? '°' : control.unit;
        row.append(unit);
      }
      const range = rangeText(control);
      if (range) {
        const hint = document.createElement('span');
        hint.className = 'range';
        hint.textContent = range;
        row.append(hint);
      }
    }
    parent.append(row);
    if (control.dividerAfter) {
      const divider = document.createElement('hr');
      divider.className = 'divider';
      parent.append(divider);
    }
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
      const range = control.range;
      const scale = control.unit === '%' ? 100 : 1;
      // The range shapes the control; the tool takes values outside it too.
      if (range) input.placeholder = `${range.min * scale}…${range.max * scale}`;
      input.step = isInteger(control) && range ? String(range.step) : 'any';
      input.addEventListener('change', () => {
        const typed = Number(input.value);
        if (input.value.trim() === '' || !Number.isFinite(typed)) {
          this.showValue(control.id);
          return;
        }
        const convert = fromDisplay[control.unit];
        this.onEdit(control.id, convert ? convert(typed) : typed);
      });
    }
    input.id = inputId;
    input.dataset.control = control.id;
    this.inputs.set(control.id, input);
    return input;
  }

  showValue(id) {
    const input = this.inputs.get(id);
    const control = this.controls.get(id);
    const value = this.values[id];
    if (!input || value === undefined || control.button) return;
    if (control.choices) input.value = String(value);
    else if (control.class === 'iBoolean') input.checked = value !== 0;
    else {
      const convert = toDisplay[control.unit];
      input.value = shown(control, convert ? convert(value) : value);
    }
  }

  apply(panelState, root) {
    this.values = panelState.values;
    for (const id of this.inputs.keys()) {
      this.showValue(id);
      const enabled = panelState.enabled[id] !== false;
      this.inputs.get(id).disabled = !enabled;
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
}
