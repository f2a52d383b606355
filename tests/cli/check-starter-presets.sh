#!/usr/bin/env bash
# The starter presets in presets/ are what scripts/starter-presets makes with
# this build, file for file and byte for byte (a change of the tool's record
# or of the version its records carry shows here: run the script again), and
# each one grows a tree from its crown.
#
#   check-starter-presets.sh GROVECRAFT SOURCE_DIR SCRATCH_DIR
set -euo pipefail
grovecraft=$1 source=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch"
GROVECRAFT=$grovecraft "$source/scripts/starter-presets" "$scratch/presets" >/dev/null
if ! diff -r "$scratch/presets" "$source/presets"; then
  echo "presets/ is not what scripts/starter-presets makes with this build: run scripts/starter-presets"
  exit 1
fi
count=0
for record in "$source"/presets/*.preset; do
  name=$(basename "$record" .preset)
  "$grovecraft" grow "$source/samples/$name.obj" --preset "$name" --presets "$source/presets" --quiet \
    -o "$scratch/$name.json" || { echo "starter preset $name does not grow its tree"; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 8 ] || { echo "$count starter presets, not one per sample crown (8)"; exit 1; }
echo "starter presets: $count, as the script makes them, each grows its tree"
