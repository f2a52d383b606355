// The tree's shading normals, worked out as three.js's
// BufferGeometry.computeVertexNormals() works them out for each surface (the
// same sums in the same order, in doubles, stored in float32 after each
// sum), so that the tree looks exactly as it did, in a fraction of the time:
// no Vector3 per read, one array for all the surfaces, uploaded once, and
// the sums made as the triangles arrive.

// A triangle's area-weighted normal: the cross product three.js takes,
// into normal.
function triangleNormal(points, a, b, c, normal) {
  const bx = points[b];
  const by = points[b + 1];
  const bz = points[b + 2];
  const cbx = points[c] - bx;
  const cby = points[c + 1] - by;
  const cbz = points[c + 2] - bz;
  const abx = points[a] - bx;
  const aby = points[a + 1] - by;
  const abz = points[a + 2] - bz;
  normal[0] = cby * abz - cbz * aby;
  normal[1] = cbz * abx - cbx * abz;
  normal[2] = cbx * aby - cby * abx;
}

function addTo(normals, p, normal) {
  normals[p] += normal[0];
  normals[p + 1] += normal[1];
  normals[p + 2] += normal[2];
}

// Scales every normal to length 1 (a zero normal stays zero).
function normalize(normals) {
  for (let p = 0; p < normals.length; p += 3) {
    const x = normals[p];
    const y = normals[p + 1];
    const z = normals[p + 2];
    const scale = 1 / (Math.sqrt(x * x + y * y + z * z) || 1);
    normals[p] = x * scale;
    normals[p + 1] = y * scale;
    normals[p + 2] = z * scale;
  }
}

// The sums of every surface in one array, fed the triangles in order,
// surface by surface, as they arrive. A point of two surfaces (the trunk's
// foot is also the roots' top) is shaded by each with its own triangles
// alone, as three.js shades it: finish() works those points out again.
export class NormalSums {
  constructor(points, surfaceCount) {
    this.points = points;
    this.sums = new Float32Array(points.length);
    this.owner = new Int32Array(points.length / 3).fill(-1); // the first surface at each point
    this.mixed = null; // 1 at the points of two surfaces or more
    this.sharing = new Set(); // the surfaces with such points
    this.triangles = Array.from({ length: surfaceCount }, () => new Uint32Array(0));
    this.normal = new Float64Array(3);
  }

  // Adds triangles[from..to) of a surface (whole triangles, in order).
  add(surface, triangles, from, to) {
    this.triangles[surface] = triangles;
    const { points, sums, owner, normal } = this;
    for (let t = from; t < to; t += 3) {
      const a = triangles[t];
      const b = triangles[t + 1];
      const c = triangles[t + 2];
      triangleNormal(points, 3 * a, 3 * b, 3 * c, normal);
      addTo(sums, 3 * a, normal);
      addTo(sums, 3 * b, normal);
      addTo(sums, 3 * c, normal);
      if (owner[a] !== surface) this.claim(a, surface);
      if (owner[b] !== surface) this.claim(b, surface);
      if (owner[c] !== surface) this.claim(c, surface);
    }
  }

  claim(point, surface) {
    const first = this.owner[point];
    if (first === -1) {
      this.owner[point] = surface;
    } else if (first !== surface) {
      this.mixed ??= new Uint8Array(this.owner.length);
      this.mixed[point] = 1;
      this.sharing.add(first).add(surface);
    }
  }

  // Each surface's normals over all the points: the one array, except for
  // the surfaces that share points, the largest of which keeps it.
  finish() {
    const normals = this.triangles.map(() => this.sums);
    if (this.mixed) {
      const sharing = [...this.sharing].sort((a, b) => this.triangles[b].length - this.triangles[a].length);
      for (let point = 0; point < this.mixed.length; ++point) {
        if (this.mixed[point]) this.sums.fill(0, 3 * point, 3 * point + 3);
      }
      this.addSurface(sharing[0], this.sums, this.mixed);
      for (const surface of sharing.slice(1)) {
        normals[surface] = new Float32Array(this.points.length);
        this.addSurface(surface, normals[surface], null);
      }
    }
    for (const array of new Set(normals)) normalize(array);
    return normals;
  }

  // Adds a surface's triangles again, into the points of only (1 there) or
  // into every point.
  addSurface(surface, into, only) {
    const { points, normal } = this;
    const triangles = this.triangles[surface];
    for (let t = 0; t < triangles.length; t += 3) {
      const [a, b, c] = [triangles[t], triangles[t + 1], triangles[t + 2]];
      if (only && !only[a] && !only[b] && !only[c]) continue;
      triangleNormal(points, 3 * a, 3 * b, 3 * c, normal);
      for (const point of [a, b, c]) if (!only || only[point]) addTo(into, 3 * point, normal);
    }
  }
}

// For each surface's triangle indices, its normals over all the points
// (float32 x, y, z each), as NormalSums works them out.
export function surfaceNormals(points, surfaces) {
  const sums = new NormalSums(points, surfaces.length);
  surfaces.forEach((triangles, k) => sums.add(k, triangles, 0, triangles.length));
  return sums.finish();
}
