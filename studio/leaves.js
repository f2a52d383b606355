// The Leaves section beside the tool's panel: the leaf kind and its fields,
// which dress the last tree again without a build.

function fieldLabel(field) {
  return field.name.replace(/^leaves\./, '').replace(/([A-Z])/g, ' $1').toLowerCase();
}

export class LeavesSection {
  constructor(container, onChange) {
    this.container = container;
    this.onChange = onChange; // called with {kind} or {field, value}
    this.inputs = new Map(); // field name -> input or select
    this.kind = null;
  }

  // Builds the controls the first time, then shows the state's values.
  show(leaves) {
    if (!this.kindSelect) this.build(leaves);
    this.kindSelect.value = leaves.kind;
    this.fieldsBox.hidden = leaves.kind === 'none';
    for (const field of leaves.fields) {
      const input = this.inputs.get(field.name);
      if (input && document.activeElement !== input) input.value = String(field.value);
    }
  }

  build(leaves) {
    const heading = document.createElement('h2');
    heading.textContent = 'Leaves';
    const kindLabel = document.createElement('label');
    kindLabel.textContent = 'Kind ';
    this.kindSelect = document.createElement('select');
    this.kindSelect.id = 'leaves-kind';
    for (const kind of leaves.kinds) this.kindSelect.append(new Option(kind, kind));
    this.kindSelect.addEventListener('change', () => this.onChange({ kind: this.kindSelect.value }));
    kindLabel.append(this.kindSelect);

    this.fieldsBox = document.createElement('div');
    this.fieldsBox.id = 'leaves-fields';
    for (const field of leaves.fields) {
      const label = document.createElement('label');
      label.title = `${field.description} (${field.unit})`;
      label.append(`${fieldLabel(field)} `);
      let input;
      if (field.choices.length > 0) {
        input = document.createElement('select');
        for (const choice of field.choices) input.append(new Option(choice, choice));
      } else {
        input = document.createElement('input');
        input.type = 'number';
        input.min = String(field.minimum);
        input.max = String(field.maximum);
        input.step = 'any';
      }
      input.dataset.leafField = field.name;
      input.addEventListener('change', () => {
        const value = field.choices.length > 0 ? input.value : Number(input.value);
        this.onChange({ field: field.name, value });
      });
      this.inputs.set(field.name, input);
      label.append(input);
      this.fieldsBox.append(label);
    }
    this.container.replaceChildren(heading, kindLabel, this.fieldsBox);
  }
}
