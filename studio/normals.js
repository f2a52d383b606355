// The tree's shading normals, worked out as three.js's
// BufferGeometry.computeVertexNormals() works them out for each surface (the
// same sums in the same order, in doubles, stored in float32 after each
// sum), so that the tree looks exactly as it did, in a fraction of the time:
// no Vector3 per read, and one array for all the surfaces that share no
// point with each other, uploaded once.

// Adds each triangle's area-weighted normal to its three points.
function addTriangleNormals(points, triangles, normals) {
  for (let t = 0; t < triangles.length; t += 3) {
    const a = 3 * triangles[t];
    const b = 3 * triangles[t + 1];
    const c = 3 * triangles[t + 2];
    const bx = points[b];
    const by = points[b + 1];
    const bz = points[b + 2];
    const cbx = points[c] - bx;
    const cby = points[c + 1] - by;
    const cbz = points[c + 2] - bz;
    const abx = points[a] - bx;
    const aby = points[a + 1] - by;
    const abz = points[a + 2] - bz;
    const nx = cby * abz - cbz * aby;
    const ny = cbz * abx - cbx * abz;
    const nz = cbx * aby - cby * abx;
    normals[a] += nx;
    normals[a + 1] += ny;
    normals[a + 2] += nz;
    normals[b] += nx;
    normals[b + 1] += ny;
    normals[b + 2] += nz;
    normals[c] += nx;
    normals[c + 1] += ny;
    normals[c + 2] += nz;
  }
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

function touchesAny(triangles, taken) {
  for (let k = 0; k < triangles.length; ++k) if (taken[triangles[k]]) return true;
  return false;
}

// For each surface's triangle indices, its normals over all the points
// (float32 x, y, z each). The largest surfaces that share no point with each
// other share one array; a surface that shares a point with one of them
// (the trunk's foot with the roots) has its own, since three.js shades each
// surface with the normals of its own triangles alone.
export function surfaceNormals(points, surfaces) {
  const pointCount = points.length / 3;
  const taken = new Uint8Array(pointCount);
  const shared = new Float32Array(points.length);
  const largestFirst = surfaces.map((triangles, k) => k).sort((a, b) => surfaces[b].length - surfaces[a].length);
  const normals = new Array(surfaces.length);
  for (const k of largestFirst) {
    const triangles = surfaces[k];
    if (touchesAny(triangles, taken)) {
      normals[k] = new Float32Array(points.length);
    } else {
      for (let t = 0; t < triangles.length; ++t) taken[triangles[t]] = 1;
      normals[k] = shared;
    }
  }
  // Each surface in its own order, as three.js adds them up.
  surfaces.forEach((triangles, k) => addTriangleNormals(points, triangles, normals[k]));
  for (const array of new Set(normals)) normalize(array);
  return normals;
}
