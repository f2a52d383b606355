#!/usr/bin/env bash
# Runs every example command of the README as written, in order, from a
# scratch copy of the repository's top folder (its samples), with the
# command on the PATH and a presets folder of its own. The studio's examples
# serve until stopped: they are only started and stopped here.
#
#   readme-examples.sh GROVECRAFT SOURCE_DIR SCRATCH_DIR
set -euo pipefail
grovecraft=$1 source=$2 scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/bin" "$scratch/top"
ln -s "$grovecraft" "$scratch/bin/grovecraft"
cp -r "$source/samples" "$scratch/top/samples"
export PATH="$scratch/bin:$PATH" XDG_DATA_HOME="$scratch/data"
cd "$scratch/top"

# Indented code lines that start with the command, or with the printf that
# writes a parameters file for the next one.
mapfile -t examples < <(grep -E '^ {4,6}(grovecraft|printf) ' "$source/README.md" | sed -E 's/^ +//; s/ +# .*$//')
[[ ${#examples[@]} -ge 10 ]] || { echo "only ${#examples[@]} examples found in the README"; exit 1; }

failed=0
for example in "${examples[@]}"; do
  if [[ $example == "grovecraft studio "* ]]; then
    # Served until stopped: it must start, print its address and stop on
    # SIGINT. Any free port rather than the default one, which may be taken.
    [[ $example == *"--port "* ]] || example+=" --port 0"
    bash -c "exec $example" >studio.out 2>studio.err &
    server=$!
    for _ in $(seq 50); do grep -q 'http://127.0.0.1:' studio.out && break; sleep 0.1; done
    if ! grep -q 'http://127.0.0.1:' studio.out; then
      echo "FAILED (no address): $example"; cat studio.err; failed=1
    fi
    kill -INT "$server" 2>/dev/null || true
    wait "$server" || { echo "FAILED (exit $?): $example"; failed=1; }
    continue
  fi
  if ! bash -c "$example" >example.out 2>example.err; then
    echo "FAILED: $example"
    cat example.err
    failed=1
  fi
done
exit "$failed"
