// The presets shelf: the stored presets with their pictures, each loaded
// by a click, renamed, deleted or saved as a file; a name asked for on add;
// preset files imported.

export class Shelf {
  constructor(root, { load, add, change, suggestedName, showMessage }) {
    this.root = root;
    this.load = load;
    this.add = add;
    this.change = change;
    this.suggestedName = suggestedName;
    this.showMessage = showMessage;
    this.items = root.querySelector('#shelf-items');
    this.dialog = root.querySelector('#preset-name-dialog');
    this.nameInput = this.dialog.querySelector('input');
    this.dialog.addEventListener('close', () => this.dialogClosed());
    root.querySelector('#preset-import').addEventListener('change', (event) => this.importFiles(event.target));
  }

  // Asks the name of a preset to add (or of a rename).
  askName(renaming = null) {
    this.renaming = renaming;
    this.dialog.querySelector('h2').textContent = renaming ? `Rename “${renaming}”` : 'Add preset';
    this.dialog.querySelector('button[value=ok]').textContent = renaming ? 'Rename' : 'Add';
    this.nameInput.value = renaming ?? this.suggestedName();
    this.dialog.returnValue = '';
    this.dialog.showModal();
    this.nameInput.select();
  }

  dialogClosed() {
    const name = this.nameInput.value.trim();
    if (this.dialog.returnValue !== 'ok' || name === '') return;
    if (this.renaming) {
      if (name !== this.renaming) this.change('/api/presets/rename', { name: this.renaming, to: name });
    } else {
      this.add(name);
    }
  }

  show(state) {
    this.root.querySelector('#shelf').hidden = !state.shelfOpen;
    this.root.querySelector('#shelf-empty').hidden = state.presets.length > 0;
    const names = state.presets.map((preset) => `${preset.name}:${preset.thumbnail}`).join('\n');
    if (this.items.dataset.names === names) return;
    this.items.dataset.names = names;
    this.items.replaceChildren(...state.presets.map((preset) => this.item(preset)));
  }

  item(preset) {
    const item = document.createElement('li');
    const load = document.createElement('button');
    load.type = 'button';
    load.className = 'load';
    load.dataset.preset = preset.name;
    load.title = `Load ${preset.name}`;
    if (preset.thumbnail) {
      const picture = document.createElement('img');
      picture.src = `/api/presets/thumbnail.png?name=${encodeURIComponent(preset.name)}&v=${Date.now()}`;
      picture.alt = '';
      load.append(picture);
    }
    const name = document.createElement('span');
    name.textContent = preset.name;
    load.append(name);
    load.addEventListener('click', () => this.load(preset.name));

    const tools = document.createElement('div');
    tools.className = 'preset-tools';
    const tool = (text, label, action) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.title = label;
      button.setAttribute('aria-label', `${label} ${preset.name}`);
      button.addEventListener('click', action);
      tools.append(button);
    };
    tool('✎', 'Rename', () => this.askName(preset.name));
    tool('⤓', 'Export', () => this.exportPreset(preset.name));
    tool('✕', 'Delete', () => {
      if (window.confirm(`Delete the preset “${preset.name}”?`)) this.change('/api/presets/delete', { name: preset.name });
    });
    item.append(load, tools);
    return item;
  }

  async exportPreset(name) {
    const response = await fetch(`/api/presets/export?name=${encodeURIComponent(name)}`);
    if (!response.ok) {
      this.showMessage([`Export of “${name}” failed`, (await response.json()).error], 'error');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(await response.blob());
    link.download = `${name}.preset`;
    document.body.append(link);
    link.click();
    link.remove();
  }

  // Each chosen file becomes a preset named after the file.
  async importFiles(chooser) {
    for (const file of chooser.files) {
      const name = file.name.replace(/\.preset$/i, '');
      this.change('/api/presets/import', { name, text: await file.text() });
    }
    chooser.value = '';
  }
}
