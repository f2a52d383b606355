// Undo and redo of the panel's values: each step is the values some fields
// had before and after a change (an edit, a reset, a preset loaded).
// Edits of one field in quick succession (a slider dragged, a value
// stepped with the arrow keys) make one step.

const kMergeMs = 1000;

export class EditHistory {
  constructor() {
    this.done = [];
    this.undone = [];
  }

  // Records a change: before and after are Maps of control ID to value.
  record(before, after) {
    const changed = [...after.keys()].filter((id) => before.get(id) !== after.get(id));
    if (changed.length === 0) return;
    const step = {
      before: new Map(changed.map((id) => [id, before.get(id)])),
      after: new Map(changed.map((id) => [id, after.get(id)])),
      at: performance.now(),
    };
    const last = this.done.at(-1);
    if (last && changed.length === 1 && last.after.size === 1 && last.after.has(changed[0]) &&
        step.at - last.at < kMergeMs) {
      last.after = step.after;
      last.at = step.at;
    } else {
      this.done.push(step);
    }
    this.undone = [];
  }

  // The values that undo the last step, or null.
  undo() {
    const step = this.done.pop();
    if (!step) return null;
    this.undone.push(step);
    return step.before;
  }

  // The values that redo the last undone step, or null.
  redo() {
    const step = this.undone.pop();
    if (!step) return null;
    this.done.push(step);
    return step.after;
  }

  get canUndo() {
    return this.done.length > 0;
  }

  get canRedo() {
    return this.undone.length > 0;
  }
}
