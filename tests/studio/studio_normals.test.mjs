// The view's normals against three.js's own computeVertexNormals(), bit for
// bit, for every point each surface draws: the tree must look exactly as it
// did when three.js worked them out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

const studioDir = path.resolve(import.meta.dirname, '../../studio');
const THREE = await import(path.join(studioDir, 'node_modules/three/build/three.module.js'));
const { surfaceNormals } = await import(path.join(studioDir, 'normals.js'));

// Points at uneven places (a fixed little generator), so that any change in
// the order or precision of the sums shows in the last bits.
function scatteredPoints(count) {
  let state = 12345;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648 - 0.5;
  };
  return Float32Array.from({ length: 3 * count }, () => next() * 7);
}

// A strip of quads split into two triangles each, over points first..last.
function strip(first, last) {
  const triangles = [];
  for (let p = first; p + 3 <= last; p += 2) triangles.push(p, p + 1, p + 2, p + 2, p + 1, p + 3);
  return triangles;
}

function threeNormals(points, triangles) {
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(points, 3));
  geometry.setIndex(new THREE.BufferAttribute(Uint32Array.from(triangles), 1));
  geometry.computeVertexNormals();
  return geometry.getAttribute('normal').array;
}

const cases = [
  { name: 'one surface', pointCount: 40, surfaces: [strip(0, 39)], sharesOneArray: true },
  { name: 'surfaces apart share one array', pointCount: 60, surfaces: [strip(0, 29), strip(30, 59)], sharesOneArray: true },
  // The trunk's foot is also the roots' top: each is shaded by its own triangles.
  { name: 'a point in two surfaces', pointCount: 50, surfaces: [strip(0, 29), strip(28, 49)], sharesOneArray: false },
  { name: 'the smaller surface first', pointCount: 50, surfaces: [strip(20, 29), strip(0, 21), strip(30, 49)], sharesOneArray: false },
  { name: 'a point in three surfaces', pointCount: 30, surfaces: [strip(0, 11), strip(10, 21), [10, 25, 26]], sharesOneArray: false },
  // A triangle with a point twice, and points no triangle uses.
  { name: 'a degenerate triangle', pointCount: 30, surfaces: [[...strip(0, 19), 3, 3, 4, 5, 6, 5]], sharesOneArray: true },
];

test('normals as three.js works them out', async (t) => {
  for (const { name, pointCount, surfaces, sharesOneArray } of cases) {
    await t.test(name, () => {
      const points = scatteredPoints(pointCount);
      const normals = surfaceNormals(points, surfaces.map((triangles) => Uint32Array.from(triangles)));
      assert.equal(normals.length, surfaces.length);
      surfaces.forEach((triangles, k) => {
        const expected = threeNormals(points, triangles);
        assert.equal(normals[k].length, expected.length, `surface ${k}`);
        for (const p of new Set(triangles)) {
          for (let axis = 0; axis < 3; ++axis) {
            assert.ok(Object.is(normals[k][3 * p + axis], expected[3 * p + axis]),
              `surface ${k}, point ${p}, axis ${axis}: ${normals[k][3 * p + axis]} ≠ ${expected[3 * p + axis]}`);
          }
        }
      });
      assert.equal(new Set(normals).size === 1, sharesOneArray);
    });
  }
});
