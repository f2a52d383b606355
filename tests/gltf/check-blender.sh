#!/usr/bin/env bash
# Grows a tree in leaf as binary glTF and as OBJ and opens each in Blender in
# background mode (blender_opens.py). Exits 77 (skipped) when Blender is not installed.
#   check-blender.sh GROVECRAFT SAMPLES_DIR WORK_DIR
set -euo pipefail
grovecraft=$1
samples=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v blender >/dev/null; then
  echo "skipped: Blender is not installed"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
for tree in round-leaves.glb round-leaves.obj; do
  "$grovecraft" grow "$samples/round.obj" --quiet --set renderType=Polygonal --set twigType=random --leaves broadleaf \
    -o "$work/$tree"
  report=$(blender -b --factory-startup --python-exit-code 1 --python "$here/blender_opens.py" -- "$work/$tree" 2>&1) ||
    { echo "$report"; echo "$work/$tree: Blender cannot open it with its materials"; exit 1; }
  grep "Blender opens it" <<<"$report"
done
# Its three levels of detail, each an object of its own.
"$grovecraft" grow "$samples/round.obj" --quiet --set renderType=Polygonal --set twigType=random --leaves broadleaf \
  --lod 3 --wind -o "$work/round-lod.glb"
report=$(blender -b --factory-startup --python-exit-code 1 --python "$here/blender_levels.py" -- "$work/round-lod.glb" 3 2>&1) ||
  { echo "$report"; echo "$work/round-lod.glb: Blender does not open its three levels"; exit 1; }
grep "Blender opens" <<<"$report"
