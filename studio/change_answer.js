// A change's answer when it brings the tree along (every number
// little-endian): a uint32 length S, the state as S bytes of JSON, then the
// tree's bytes as /api/tree sends them, or nothing. Read as it arrives into
// one buffer of the length the server gave (in this browser much quicker
// for a large tree than arrayBuffer()), the tree's normals summed from the
// triangles already arrived while the rest is on its way.
import { NormalSums } from './normals.js';
import { treeFromBytes } from './view.js';

// Where the tree's triangles lie once its header is in: each surface's
// first byte and number of indices, after the points and the lines.
function triangleLayout(buffer, start) {
  const headerLength = new DataView(buffer).getUint32(start, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, start + 4, headerLength)));
  const pointsAt = start + 4 + headerLength;
  let offset = pointsAt + 12 * header.pointCount + 4 * header.lineIndices;
  const surfaces = header.surfaces.map((surface) => {
    const triangles = new Uint32Array(buffer, offset, surface.triangleIndices);
    offset += 4 * surface.triangleIndices;
    return triangles;
  });
  return { points: new Float32Array(buffer, pointsAt, 3 * header.pointCount), surfaces };
}

// Sums the normals of the triangles that have arrived, surface by surface.
class ArrivingTriangles {
  constructor(buffer, start) {
    this.layout = triangleLayout(buffer, start);
    this.sums = new NormalSums(this.layout.points, this.layout.surfaces.length);
    this.surface = 0;
    this.summed = 0; // indices of the current surface summed
  }

  // filled: the bytes of the whole answer arrived so far.
  take(filled) {
    const { surfaces } = this.layout;
    for (; this.surface < surfaces.length; ++this.surface, this.summed = 0) {
      const triangles = surfaces[this.surface];
      const arrived = Math.max(0, Math.floor((filled - triangles.byteOffset) / 12) * 3);
      const end = Math.min(triangles.length, arrived);
      if (end > this.summed) this.sums.add(this.surface, triangles, this.summed, end);
      this.summed = Math.max(this.summed, end);
      if (this.summed < triangles.length) return;
    }
  }
}

// The state and the tree (null when the answer brings none), its normals
// worked out.
export async function readChangeAnswer(response) {
  const length = Number(response.headers.get('Content-Length'));
  let buffer;
  let arriving = null;
  if (Number.isInteger(length) && length > 0 && response.body) {
    const bytes = new Uint8Array(length);
    buffer = bytes.buffer;
    const words = new DataView(buffer);
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (filled + value.length > length) throw new Error('the answer is longer than announced');
      bytes.set(value, filled);
      filled += value.length;
      if (!arriving && filled >= 8) {
        const treeStart = 4 + words.getUint32(0, true);
        if (treeStart + 4 <= filled && treeStart + 4 + words.getUint32(treeStart, true) <= filled) {
          arriving = new ArrivingTriangles(buffer, treeStart);
        }
      }
      arriving?.take(filled);
    }
    if (filled !== length) throw new Error('the answer ended early');
  } else {
    buffer = await response.arrayBuffer();
  }
  const stateLength = new DataView(buffer).getUint32(0, true);
  const state = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, stateLength)));
  if (buffer.byteLength <= 4 + stateLength) return { state, tree: null };
  const tree = treeFromBytes(buffer, 4 + stateLength);
  if (arriving) tree.normals = arriving.sums.finish();
  return { state, tree };
}
