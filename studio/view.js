// The 3D view: the crown as a faint wireframe, the skeleton as lines and the
// tubes as shaded surfaces coloured by surface.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/OrbitControls.js';

const surfaceColours = {
  GC_trunk: 0x8a5a33,
  GC_root: 0x6b4226,
  GC_twig: 0x5f9e3a,
};
const otherSurfaceColour = 0x9a9a9a;

function indexed(geometry, points, indices) {
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(points, 3));
  geometry.setIndex(indices);
  return geometry;
}

// The tree as the server sends it: a little-endian uint32 header length,
// the JSON header, then the points (float32 x, y, z), the line indices and
// each surface's triangle indices (uint32), viewed in place.
export function treeFromBytes(buffer) {
  const headerLength = new DataView(buffer).getUint32(0, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, headerLength)));
  let offset = 4 + headerLength;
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

export class TreeView {
  constructor(container) {
    this.container = container;
    this.renderer = new THREE.WebGLRenderer({ antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    this.renderer.setClearColor(0x30343a);
    container.append(this.renderer.domElement);

    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(45, 1, 0.01, 1000);
    this.camera.position.set(4, 3, 6);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());

    this.scene.add(new THREE.HemisphereLight(0xeeeeff, 0x443322, 1.6));
    const sun = new THREE.DirectionalLight(0xffffff, 2.0);
    sun.position.set(3, 6, 4);
    this.scene.add(sun);
    this.scene.add(new THREE.GridHelper(10, 20, 0x555555, 0x3c3c3c));

    this.crown = new THREE.Group();
    this.tree = new THREE.Group();
    this.scene.add(this.crown, this.tree);
    this.pointCount = 0;
    this.polygonCount = 0;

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
    const box = geometry.boundingBox.clone().expandByPoint(new THREE.Vector3(0, 0, 0));
    const centre = box.getCenter(new THREE.Vector3());
    const size = box.getSize(new THREE.Vector3()).length();
    this.controls.target.copy(centre);
    this.camera.position.copy(centre).add(new THREE.Vector3(0.6, 0.35, 1).normalize().multiplyScalar(size * 1.3));
    this.camera.near = size / 1000;
    this.camera.far = size * 100;
    this.camera.updateProjectionMatrix();
    this.controls.update();
  }

  setTree(tree) {
    for (const child of this.tree.children) {
      child.geometry.dispose();
      child.material.map?.dispose();
      child.material.dispose();
    }
    this.tree.clear();
    this.pointCount = tree.pointCount;
    this.polygonCount = tree.polygonCount;
    // One position attribute for the lines and every surface.
    const positions = new THREE.BufferAttribute(tree.points, 3);
    const uvs = tree.uvs ? new THREE.BufferAttribute(tree.uvs, 2) : null;
    const geometryOf = (indices) => {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', positions);
      if (uvs) geometry.setAttribute('uv', uvs);
      geometry.setIndex(new THREE.BufferAttribute(indices, 1));
      return geometry;
    };
    if (tree.lines.length > 0) {
      this.tree.add(new THREE.LineSegments(geometryOf(tree.lines), new THREE.LineBasicMaterial({ color: 0xe8c9a0 })));
    }
    for (const surface of tree.surfaces) {
      const geometry = geometryOf(surface.triangles);
      geometry.computeVertexNormals();
      const material = new THREE.MeshStandardMaterial({
        color: surfaceColours[surface.name] ?? otherSurfaceColour,
        roughness: 0.85,
        side: THREE.DoubleSide,
        ...(uvs ? pictureOf(surface.name, () => this.render()) : {}),
      });
      const mesh = new THREE.Mesh(geometry, material);
      mesh.name = surface.name;
      this.tree.add(mesh);
    }
    this.render();
  }

  // The number of distinct points the scene holds for the tree.
  shownPointCount() {
    const first = this.tree.children[0];
    return first ? first.geometry.getAttribute('position').count : 0;
  }
}
