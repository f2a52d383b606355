#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the installed tree
# elsewhere, and checks that the installed command still finds everything
# there: the plug-in loads, a glTF crown reads, the starter presets come
# with a new presets folder, and the studio (its own program, which the
# command runs) serves its page (the server refuses to start while any file
# of the page is missing).
#
#   check-install.sh CMAKE BUILD_DIR SCRATCH_DIR
set -euo pipefail
cmake=$1 build=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch"
"$cmake" --install "$build" --prefix "$scratch/installed" >/dev/null
mv "$scratch/installed" "$scratch/moved"
prefix=$scratch/moved
grovecraft=$prefix/bin/grovecraft

# Into a file first: grep -q stops reading at its match, and a panel longer
# than one pipe write would then end the command by SIGPIPE.
"$grovecraft" panel --module "$prefix/lib/grovecraft/grovecraft.p" >"$scratch/panel.txt"
grep -q 'Grovecraft' "$scratch/panel.txt" || { echo "the installed plug-in does not show its panel"; exit 1; }

# A crown that is not OBJ goes through the importer's own library, installed
# beside the plug-in.
"$grovecraft" grow "$prefix/share/grovecraft/samples/round.obj" --set branches=5 --set renderType=Polygonal \
  -o "$scratch/crown.glb"
"$grovecraft" grow "$scratch/crown.glb" --set branches=5 -o "$scratch/tree.json" ||
  { echo "the installed command cannot read a glTF crown"; exit 1; }

# A user's first use of the presets folder brings the installed starter
# presets, and one grows its tree.
XDG_DATA_HOME=$scratch/data "$grovecraft" preset list >"$scratch/presets.txt"
[ "$(wc -l <"$scratch/presets.txt")" -eq 8 ] ||
  { echo "the installed starter presets are not in a new presets folder:"; cat "$scratch/presets.txt"; exit 1; }
XDG_DATA_HOME=$scratch/data "$grovecraft" grow "$prefix/share/grovecraft/samples/weeping.obj" --preset weeping \
  --quiet -o "$scratch/weeping.json" || { echo "the starter preset weeping does not grow its tree"; exit 1; }

# The command itself loads no server or TLS library: the studio's own
# program, beside it, does.
[ -x "$prefix/bin/grovecraft-studio" ] || { echo "the studio's program is not installed"; exit 1; }
if ldd "$grovecraft" | grep -qE 'libssl|libcrypto|libbrotli'; then
  echo "grovecraft loads the studio's libraries:"; ldd "$grovecraft"; exit 1
fi

messages=$scratch/studio.out
"$grovecraft" studio "$prefix/share/grovecraft/samples/round.obj" --port 0 >"$messages" 2>&1 &
studio=$!
trap 'kill "$studio" 2>/dev/null || true; wait "$studio" 2>/dev/null || true' EXIT
port=
for _ in $(seq 300); do
  port=$(sed -n 's#^Grovecraft Studio: http://127.0.0.1:\([0-9]*\)/$#\1#p' "$messages")
  [ -n "$port" ] && break
  kill -0 "$studio" 2>/dev/null || { echo "the installed studio did not start:"; cat "$messages"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the installed studio printed no address"; exit 1; }

# get URL: the status line of the studio's answer.
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$1" "$port" >&3
  head -1 <&3 | tr -d '\r'
  exec 3<&-
}
for url in / /vendor/three/three.module.js; do
  status=$(get "$url")
  [ "$status" = "HTTP/1.1 200 OK" ] || { echo "$url: $status"; exit 1; }
done
echo "installed tree: plug-in and studio page found under $prefix"
