// The 3D view: the crown as a faint wireframe, the skeleton as lines and the
// tubes as shaded surfaces coloured by surface.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/OrbitControls.js';
import { surfaceNormals } from './normals.js';

const surfaceColours = {
  GC_trunk: 0x8a5a33,
  GC_root: 0x6b4226,
  GC_twig: 0x5f9e3a,
};
const otherSurfaceColour = 0x9a9a9a;

function surfaceColour(name) {
  return surfaceColours[name] ?? otherSurfaceColour;
}

function indexed(geometry, points, indices) {
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(points, 3));
  geometry.setIndex(indices);
  return geometry;
}

// The tree as the server sends it: a little-endian uint32 header length,
// the JSON header, then the points (float32 x, y, z), the line indices and
// each surface's triangle indices (uint32), viewed in place; from start,
// a multiple of 4, when the tree comes after other bytes.
export function treeFromBytes(buffer, start = 0) {
  const headerLength = new DataView(buffer).getUint32(start, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, start + 4, headerLength)));
  let offset = start + 4 + headerLength;
  const take = (Type, count) => {
    const array = new Type(buffer, offset, count);
    offset += count * 4;
    return array;
  };
  const tree = {
    pointCount: header.pointCount,
    polygonCount: header.polygonCount,
    points: take(Float32Array, header.pointCount * 3),
    lines: take(Uint32Array, header.lineIndices),
    surfaces: header.surfaces.map((surface) => ({
      name: surface.name,
      triangles: take(Uint32Array, surface.triangleIndices),
    })),
  };
  // A dressed tree: each point's leaf or bark picture coordinates.
  if (header.uvs) tree.uvs = take(Float32Array, header.pointCount * 2);
  return tree;
}

// The pictures of a dressed tree, fetched again for every tree shown (the
// leaf kind may have changed): the leaf cut out by its alpha, the bark
// repeating along and around the tubes in metres.
const textureLoader = new THREE.TextureLoader();
function pictureOf(surfaceName, loaded) {
  if (surfaceName === 'GC_leaf') {
    const map = textureLoader.load(`/api/leaves/leaf.png?t=${Date.now()}`, loaded);
    map.colorSpace = THREE.SRGBColorSpace;
    return { map, color: 0xffffff, alphaTest: 0.5 };
  }
  if (surfaceName in surfaceColours) {
    const map = textureLoader.load(`/api/leaves/bark.png?t=${Date.now()}`, loaded);
    map.colorSpace = THREE.SRGBColorSpace;
    map.wrapS = map.wrapT = THREE.RepeatWrapping;
    return { map, color: surfaceName === 'GC_twig' ? 0xc0c89a : 0xffffff };
  }
  return {};
}

// A vertical gradient from a pale horizon to a deeper sky.
function skyTexture() {
  const canvas = document.createElement('canvas');
  canvas.width = 2;
  canvas.height = 256;
  const context = canvas.getContext('2d');
  const gradient = context.createLinearGradient(0, 0, 0, 256);
  gradient.addColorStop(0, '#34465a');
  gradient.addColorStop(1, '#7f8e9c');
  context.fillStyle = gradient;
  context.fillRect(0, 0, 2, 256);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

export class TreeView {
  // Without controls the view only follows another (follow()).
  constructor(container, { controls = true } = {}) {
    this.container = container;
    // The drawing is kept, so that a picture of the view can be taken.
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setClearColor(0x30343a);
    this.renderer.shadowMap.enabled = true;
    this.renderer.shadowMap.type = THREE.PCFShadowMap;
    container.append(this.renderer.domElement);

    this.scene = new THREE.Scene();
    this.scene.background = skyTexture();
    this.camera = new THREE.PerspectiveCamera(45, 1, 0.01, 1000);
    this.camera.position.set(4, 3, 6);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());
    this.controls.enabled = controls;

    this.scene.add(new THREE.HemisphereLight(0xdde8ff, 0x4a3b2a, 1.4));
    this.sun = new THREE.DirectionalLight(0xfff4e0, 2.2);
    this.sun.position.set(3, 6, 4);
    this.sun.castShadow = true;
    this.sun.shadow.mapSize.set(1024, 1024);
    this.scene.add(this.sun, this.sun.target);
    this.ground = new THREE.Mesh(
      new THREE.CircleGeometry(1, 64).rotateX(-Math.PI / 2),
      new THREE.MeshStandardMaterial({ color: 0x56604a, roughness: 1 }),
    );
    this.ground.receiveShadow = true;
    this.scene.add(this.ground);
    this.grid = new THREE.GridHelper(10, 20, 0x6a7060, 0x5a6152);
    this.grid.position.y = 0.001;
    this.scene.add(this.grid);

    this.crown = new THREE.Group();
    this.tree = new THREE.Group();
    this.scene.add(this.crown, this.tree);
    this.pointCount = 0;
    this.polygonCount = 0;
    this.home = null; // the first view: camera position and target
    this.spinning = false;

    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
  }

  resize() {
    const width = Math.max(this.container.clientWidth, 1);
    const height = Math.max(this.container.clientHeight, 1);
    this.renderer.setSize(width, height);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.render();
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }

  setCrown(crown) {
    this.crown.clear();
    if (crown.points.length === 0) return;
    const geometry = indexed(new THREE.BufferGeometry(), crown.points, crown.lines);
    const material = new THREE.LineBasicMaterial({ color: 0x9fd0ff, transparent: true, opacity: 0.18 });
    this.crown.add(new THREE.LineSegments(geometry, material));
    this.frame(geometry);
  }

  // Points the camera at the crown: the tree grows inside it and down to the ground.
  frame(geometry) {
    geometry.computeBoundingBox();
    this.box = geometry.boundingBox.clone().expandByPoint(new THREE.Vector3(0, 0, 0));
    this.lookAlong(new THREE.Vector3(0.6, 0.35, 1));
    this.home = { position: this.camera.position.clone(), target: this.controls.target.clone() };
    this.fitGround();
  }

  // Ground, grid and sun's shadow sized to the crown.
  fitGround() {
    const size = this.box.getSize(new THREE.Vector3());
    const reach = Math.max(size.x, size.z, size.y) * 1.5;
    this.ground.scale.setScalar(reach);
    this.grid.scale.setScalar(reach / 5);
    const centre = this.box.getCenter(new THREE.Vector3());
    this.sun.target.position.copy(centre);
    this.sun.position.copy(centre).add(new THREE.Vector3(0.5, 1, 0.6).multiplyScalar(size.length()));
    const shadow = this.sun.shadow.camera;
    const half = size.length() * 0.75;
    Object.assign(shadow, { left: -half, right: half, top: half, bottom: -half, near: 0.01, far: size.length() * 3 });
    shadow.updateProjectionMatrix();
  }

  // The camera looking at the crown's centre along a direction, far enough
  // back to show all of it.
  lookAlong(direction) {
    const centre = this.box.getCenter(new THREE.Vector3());
    const size = this.box.getSize(new THREE.Vector3()).length();
    this.controls.target.copy(centre);
    this.camera.position.copy(centre).add(direction.clone().normalize().multiplyScalar(size * 1.3));
    this.camera.near = size / 1000;
    this.camera.far = size * 100;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.render();
  }

  // The named views of the camera toolbar.
  look(name) {
    if (!this.box) return;
    if (name === 'reset' && this.home) {
      this.camera.position.copy(this.home.position);
      this.controls.target.copy(this.home.target);
      this.controls.update();
      this.render();
      return;
    }
    if (name === 'frame') {
      const treeBox = new THREE.Box3().setFromObject(this.tree);
      const box = treeBox.isEmpty() ? this.box : treeBox.union(this.box.clone());
      const saved = this.box;
      this.box = box;
      this.lookAlong(this.camera.position.clone().sub(this.controls.target));
      this.box = saved;
      return;
    }
    // A hair off the pole, so the orbit controls keep their up direction.
    const directions = { front: [0, 0, 1], side: [1, 0, 0], top: [0, 1, 0.0001] };
    if (directions[name]) this.lookAlong(new THREE.Vector3(...directions[name]));
  }

  autoRotate(on) {
    this.controls.autoRotate = on;
    this.spinning = on;
    const spin = () => {
      if (!this.spinning) return;
      this.controls.update();
      requestAnimationFrame(spin);
    };
    if (on) requestAnimationFrame(spin);
  }

  // The shown tree's height (from the ground, or from its lowest point below
  // it) and width (its widest horizontal extent), roots left out: the points
  // of every part but the roots. Null without a tree.
  size() {
    if (this.measured !== undefined) return this.measured;
    const min = [Infinity, Infinity, Infinity];
    const max = [-Infinity, -Infinity, -Infinity];
    for (const part of this.tree.children) {
      if (part.name === 'GC_root') continue;
      const points = part.geometry.getAttribute('position').array;
      const indices = part.geometry.index.array;
      for (let i = 0; i < indices.length; i++) {
        const at = indices[i] * 3;
        for (let axis = 0; axis < 3; axis++) {
          const value = points[at + axis];
          if (value < min[axis]) min[axis] = value;
          if (value > max[axis]) max[axis] = value;
        }
      }
    }
    this.measured =
      min[1] > max[1]
        ? null
        : { height: max[1] - Math.min(min[1], 0), width: Math.max(max[0] - min[0], max[2] - min[2]) };
    return this.measured;
  }

  // A PNG of the view as it is drawn now.
  picture() {
    this.render();
    return new Promise((resolve) => this.renderer.domElement.toBlob(resolve, 'image/png'));
  }

  setTree(tree) {
    for (const child of this.tree.children) {
      child.geometry.dispose();
      child.material.map?.dispose();
      child.material.dispose();
    }
    this.tree.clear();
    this.measured = undefined;
    this.pointCount = tree.pointCount;
    this.polygonCount = tree.polygonCount;
    // One position attribute for the lines and every surface, and one
    // normal attribute for the surfaces that share none of their points.
    const positions = new THREE.BufferAttribute(tree.points, 3);
    const uvs = tree.uvs ? new THREE.BufferAttribute(tree.uvs, 2) : null;
    const normalsStart = performance.now();
    tree.normals ??= surfaceNormals(tree.points, tree.surfaces.map((surface) => surface.triangles));
    const normalsMs = performance.now() - normalsStart;
    const normalAttributes = new Map(tree.normals.map((normals) => [normals, new THREE.BufferAttribute(normals, 3)]));
    // The bounds three.js would work out for each geometry, worked out once:
    // they all hold the same points.
    let bounds = null;
    const geometryOf = (indices) => {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', positions);
      if (uvs) geometry.setAttribute('uv', uvs);
      geometry.setIndex(new THREE.BufferAttribute(indices, 1));
      if (!bounds) {
        geometry.computeBoundingSphere();
        bounds = geometry.boundingSphere;
      } else {
        geometry.boundingSphere = bounds.clone();
      }
      return geometry;
    };
    if (tree.lines.length > 0) {
      this.tree.add(new THREE.LineSegments(geometryOf(tree.lines), new THREE.LineBasicMaterial({ color: 0xe8c9a0 })));
    }
    tree.surfaces.forEach((surface, k) => {
      const geometry = geometryOf(surface.triangles);
      geometry.setAttribute('normal', normalAttributes.get(tree.normals[k]));
      const material = new THREE.MeshStandardMaterial({
        color: surfaceColour(surface.name),
        roughness: 0.85,
        side: THREE.DoubleSide,
        ...(uvs ? pictureOf(surface.name, () => this.render()) : {}),
      });
      const mesh = new THREE.Mesh(geometry, material);
      mesh.name = surface.name;
      mesh.castShadow = true;
      this.tree.add(mesh);
    });
    const renderStart = performance.now();
    this.render();
    this.lastDrawSteps = { normalsMs, renderMs: performance.now() - renderStart };
  }

  // Looks as another view looks: the compare view follows the main one.
  follow(other) {
    this.camera.position.copy(other.camera.position);
    this.controls.target.copy(other.controls.target);
    this.camera.near = other.camera.near;
    this.camera.far = other.camera.far;
    this.camera.updateProjectionMatrix();
    this.controls.update();
    this.render();
  }

  // The number of distinct points the scene holds for the tree.
  shownPointCount() {
    const first = this.tree.children[0];
    return first ? first.geometry.getAttribute('position').count : 0;
  }
}
