#!/usr/bin/env bash
# Grows the skeleton, the Polygonal and the SubD tree (refined on export),
# the tree with leaves and bark and its levels of detail with wind data of
# every sample crown as binary glTF, validates each file with the Khronos glTF
# validator (0 errors and 0 warnings), checks that the tubes carry the tree's
# maps and opens each file with assimp.
#   check-samples.sh GROVECRAFT SAMPLES_DIR WORK_DIR
# Exits 77 (skipped) when the validator is not installed (scripts/install-deps
# installs it where npm exists).
set -euo pipefail
grovecraft=$1
samples=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v node >/dev/null || [ ! -f "$here/node_modules/gltf-validator/package.json" ]; then
  echo "skipped: the glTF validator is not installed (npm ci in tests/gltf)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
files=()
dressed=()
for crown in "$samples"/*.obj; do
  name=$(basename "$crown" .obj)
  for render in Skeleton Polygonal SubD; do
    out="$work/$name-$render.glb"
    "$grovecraft" grow "$crown" --quiet --set renderType=$render -o "$out"
    files+=("$out")
  done
  # Dressed: leaves of the crown's kind on random twigs, and bark.
  out="$work/$name-leaves.glb"
  "$grovecraft" grow "$crown" --quiet --set renderType=Polygonal --set twigType=random --leaves broadleaf -o "$out"
  files+=("$out")
  dressed+=("$out")
  # For game engines: three levels with wind in one file, and a file a level.
  "$grovecraft" grow "$crown" --quiet --set renderType=Polygonal --set twigType=random --leaves broadleaf \
    --lod 3 --wind -o "$work/$name-lod.glb"
  "$grovecraft" grow "$crown" --quiet --set renderType=Polygonal --lod 3 --wind -o "$work/$name-lod{lod}.glb"
  "$grovecraft" grow "$crown" --quiet --lod 2 --wind -o "$work/$name-skeleton-lod.glb"
  files+=("$work/$name-lod.glb" "$work/$name-lod0.glb" "$work/$name-lod1.glb" "$work/$name-lod2.glb"
          "$work/$name-skeleton-lod.glb")
done
[ ${#files[@]} -ge 2 ] || { echo "no sample crowns in $samples"; exit 1; }

node "$here/validate.mjs" "${files[@]}"

# The tubes carry the tree's maps as vertex attributes of their own.
for file in "$work"/*-Polygonal.glb; do
  for attribute in _GC_RANGE _GC_THICK _GC_VECTORS _GC_DENSITY; do
    grep -q "\"$attribute\"" "$file" || { echo "$file: no $attribute attribute"; exit 1; }
  done
done

for file in "${files[@]}"; do
  report=$(assimp info "$file" 2>&1) || { echo "$report"; echo "$file: assimp cannot open it"; exit 1; }
  grep -Eq '^Meshes: +[1-9]' <<<"$report" || { echo "$report"; echo "$file: assimp finds no mesh"; exit 1; }
done
# The dressed trees open with their leaf and bark materials and both pictures.
for file in "${dressed[@]}"; do
  report=$(assimp info "$file" 2>&1)
  grep -Eq '^Textures \(embed\.\): +2$' <<<"$report" || { echo "$report"; echo "$file: assimp finds not both pictures"; exit 1; }
  grep -q "'GC_leaf'" <<<"$report" || { echo "$file: assimp finds no leaf material"; exit 1; }
done
echo "${#files[@]} files: valid glTF, opened by assimp"
