#!/usr/bin/env bash
# Runs the add-on test in Blender's background mode with a user folder of
# its own, so that installing the add-on leaves the user's Blender alone.
# Exit status 77 (skipped) without Blender.
#
#   run_addon_test.sh ADDON.zip GROVECRAFT
set -euo pipefail
if ! command -v blender >/dev/null; then
  echo "blender not found: the add-on test is skipped (scripts/install-deps installs it)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export BLENDER_USER_CONFIG="$home/config" BLENDER_USER_SCRIPTS="$home/scripts" BLENDER_USER_DATAFILES="$home/data"
export XDG_DATA_HOME="$home/share"
blender -b --factory-startup --python-exit-code 1 --python "$(dirname "$0")/addon_test.py" -- "$1" "$2"
