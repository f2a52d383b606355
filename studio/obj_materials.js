// The OBJ download's material library: one material per surface the OBJ
// uses, in the colours the view draws it with, so that the file opens
// coloured as the studio shows it.
import { surfaceColour } from './view.js';

// The surfaces an OBJ text uses, in order of first use.
export function usedMaterials(objText) {
  const names = new Set();
  for (const match of objText.matchAll(/^usemtl (.+)$/gm)) names.add(match[1].trim());
  return [...names];
}

// The OBJ text with a line naming its material library after its header.
export function withMaterialLibrary(objText, libraryName) {
  const header = objText.match(/^(#[^\n]*\n)*/)[0];
  return `${header}mtllib ${libraryName}\n${objText.slice(header.length)}`;
}

export function materialLibrary(names) {
  const channel = (colour, shift) => (((colour >> shift) & 0xff) / 255).toFixed(4);
  return names
    .map((name) => {
      const colour = surfaceColour(name);
      return `newmtl ${name}\nKd ${channel(colour, 16)} ${channel(colour, 8)} ${channel(colour, 0)}\nKa 0 0 0\nKs 0 0 0\nillum 1\n`;
    })
    .join('\n');
}
