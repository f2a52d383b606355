// The Wind and levels of detail section: shows the tree as the .glb for game
// engines carries it (/api/game-tree.glb, three levels with wind data), one
// level at a time with its triangles, and sways it with a vertex shader that
// reads exactly the file's attributes: _WIND (level, phase, flexibility,
// flutter) and _PIVOT.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/GLTFLoader.js';

const kLevels = 3;

const windDeclarations = /* glsl */ `
attribute vec4 _wind;
attribute vec3 _pivot;
uniform float windTime;
uniform float windStrength;
uniform vec2 windDirection;
`;

// Leans every point downwind by its flexibility and its reach from its
// branch's base, sways branches about their pivots out of step by their
// phase, and flutters leaves toward their tips.
const windMotion = /* glsl */ `
{
  float phase = _wind.y * 6.2831853;
  float flexibility = _wind.z;
  vec3 downwind = vec3(windDirection.x, 0.0, windDirection.y);
  float reach = length(transformed - _pivot);
  float gust = 0.75 + 0.25 * sin(windTime * 1.3 + phase);
  transformed += downwind * windStrength * 0.06 * flexibility * flexibility * reach * gust;
  float branch = step(0.5, _wind.x);
  transformed += downwind * windStrength * 0.03 * branch * flexibility * reach * sin(windTime * 2.7 + phase);
  transformed += objectNormal * windStrength * 0.02 * _wind.w * sin(windTime * 11.0 + phase * 7.0);
}
`;

function triangleCount(object) {
  let count = 0;
  object.traverse((child) => {
    if (child.isMesh && child.geometry.index) count += child.geometry.index.count / 3;
  });
  return count;
}

export class GameTreeSection {
  constructor(container, view, status) {
    this.container = container;
    this.view = view;
    this.status = status; // what the browser tests read
    this.uniforms = {
      windTime: { value: 0 },
      windStrength: { value: 1 },
      windDirection: { value: new THREE.Vector2(1, 0) },
    };
    this.scene = null; // the loaded .glb's scene
    this.loading = null;
    this.build();
  }

  build() {
    const heading = document.createElement('h2');
    heading.textContent = 'Wind and levels of detail';
    const row = (text, input) => {
      const label = document.createElement('label');
      label.append(text, input);
      return label;
    };
    this.windBox = Object.assign(document.createElement('input'), { type: 'checkbox', id: 'wind-on' });
    this.strength = Object.assign(document.createElement('input'), {
      type: 'range', id: 'wind-strength', min: '0', max: '3', step: '0.1', value: '1',
    });
    this.direction = Object.assign(document.createElement('input'), {
      type: 'range', id: 'wind-direction', min: '0', max: '359', step: '1', value: '0',
    });
    this.levelSelect = Object.assign(document.createElement('select'), { id: 'lod-level' });
    this.levelSelect.append(new Option("The tool's tree", 'tool'));
    for (let level = 0; level < kLevels; level += 1) this.levelSelect.append(new Option(`LOD${level}`, String(level)));
    this.windBox.addEventListener('change', () => this.update());
    this.levelSelect.addEventListener('change', () => this.update());
    this.strength.addEventListener('input', () => this.setWind());
    this.direction.addEventListener('input', () => this.setWind());
    this.container.append(
      heading,
      row('Wind ', this.windBox),
      row('Strength ', this.strength),
      row('Direction (°) ', this.direction),
      row('Level ', this.levelSelect),
    );
    this.setWind();
  }

  setWind() {
    this.uniforms.windStrength.value = Number(this.strength.value);
    const angle = (Number(this.direction.value) * Math.PI) / 180;
    this.uniforms.windDirection.value.set(Math.cos(angle), Math.sin(angle));
    this.view.render();
  }

  // A new tree (or new leaves) is shown: the game tree is made again when it is in view.
  // The tool's tree alone in view is drawn by the view already: drawing it
  // again would cost a second frame's work for a large tree.
  treeChanged() {
    if (!this.scene && !this.loading && this.view.tree.visible && this.chosenLevel() === null) return;
    this.dropScene();
    this.update();
  }

  // The level of detail chosen, null for the tool's own tree without wind.
  chosenLevel() {
    const wind = this.windBox.checked;
    return this.levelSelect.value === 'tool' ? (wind ? 0 : null) : Number(this.levelSelect.value);
  }

  dropScene() {
    if (!this.scene) return;
    this.view.scene.remove(this.scene);
    this.scene.traverse((child) => {
      if (!child.isMesh) return;
      child.geometry.dispose();
      child.material.map?.dispose();
      child.material.dispose();
    });
    this.scene = null;
    this.status.levels = null;
  }

  async update() {
    const wind = this.windBox.checked;
    const level = this.chosenLevel();
    if (level === null) {
      this.dropScene();
      this.view.tree.visible = true;
      this.status.shownLevel = null;
      this.stopAnimation();
      this.view.render();
      return;
    }
    if (!this.scene) await this.load();
    if (!this.scene) return;
    this.view.tree.visible = false;
    for (let k = 0; k < kLevels; k += 1) {
      const node = this.scene.getObjectByName(`tree_LOD${k}`);
      if (node) node.visible = k === level;
    }
    this.status.shownLevel = level;
    this.status.windOn = wind;
    if (wind) this.startAnimation();
    else this.stopAnimation();
    this.view.render();
  }

  async load() {
    this.loading ??= (async () => {
      const response = await fetch(`/api/game-tree.glb?lod=${kLevels}&wind=1`);
      if (!response.ok) throw new Error((await response.json()).error ?? response.statusText);
      const gltf = await new GLTFLoader().parseAsync(await response.arrayBuffer(), '');
      return gltf.scene;
    })();
    try {
      const scene = await this.loading;
      this.scene = scene;
      this.levelCounts = [];
      let attributes = true;
      for (let k = 0; k < kLevels; k += 1) {
        const node = scene.getObjectByName(`tree_LOD${k}`);
        this.levelCounts.push(node ? triangleCount(node) : 0);
        this.levelSelect.options[k + 1].textContent = `LOD${k}: ${this.levelCounts[k]} triangles`;
      }
      scene.traverse((child) => {
        if (!child.isMesh) return;
        const geometry = child.geometry;
        attributes &&= Boolean(geometry.getAttribute('_wind') && geometry.getAttribute('_pivot'));
        child.material.side = THREE.DoubleSide;
        child.material.onBeforeCompile = (shader) => {
          Object.assign(shader.uniforms, this.uniforms);
          shader.vertexShader = shader.vertexShader
            .replace('#include <common>', `#include <common>\n${windDeclarations}`)
            .replace('#include <begin_vertex>', `#include <begin_vertex>\n${windMotion}`);
        };
      });
      this.status.levels = this.levelCounts;
      this.status.windAttributes = attributes;
      this.view.scene.add(scene);
    } catch (error) {
      this.status.lastError = error.message;
    } finally {
      this.loading = null;
    }
  }

  startAnimation() {
    if (this.frame) return;
    const start = performance.now();
    const step = (now) => {
      this.uniforms.windTime.value = (now - start) / 1000;
      this.status.windTime = this.uniforms.windTime.value;
      this.view.render();
      this.frame = requestAnimationFrame(step);
    };
    this.frame = requestAnimationFrame(step);
  }

  stopAnimation() {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = null;
  }
}
