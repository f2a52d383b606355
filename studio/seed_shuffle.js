// New random seeds for the shuffle button and for seed 0, from a generator
// of the studio's own (not the tool's), seeded from the tool's seed: the
// same seed shuffled the same number of times gives the same seeds.

// mulberry32: a small 32-bit generator, one state word.
function nextState(state) {
  let t = (state + 0x6d2b79f5) >>> 0;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return { state: (state + 0x6d2b79f5) >>> 0, value: ((t ^ (t >>> 14)) >>> 0) / 4294967296 };
}

export class SeedShuffle {
  constructor() {
    this.drawn = new Map(); // seed -> how many seeds were drawn from it
  }

  // A seed other than 0 and other than `from`, within [min, max].
  next(from, { min, max }) {
    const count = (this.drawn.get(from) ?? 0) + 1;
    this.drawn.set(from, count);
    let state = (from ^ Math.imul(count, 0x9e3779b9)) >>> 0;
    for (;;) {
      const draw = nextState(state);
      state = draw.state;
      const seed = min + Math.floor(draw.value * (max - min + 1));
      if (seed !== 0 && seed !== from) return seed;
    }
  }
}
