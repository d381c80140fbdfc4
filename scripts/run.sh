#!/usr/bin/env bash
# Installs what building and running need and is missing, builds both programs, and starts
# MOX in the staged game folder.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mox_install_packages build run
# A first build leaves the tests out, which need packages the game does not; a build folder
# that scripts/test.sh has set up keeps them.
testing=()
[ -f "$MOX_ROOT/build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
mox_build build "${testing[@]}"
# The programs' names, as the build has them.
source "$MOX_ROOT/build/file_names.sh"
cd "$MOX_ROOT/build/game"
if [ -z "${DISPLAY:-}" ]; then
  echo "Built and staged in build/game; no display to start MOX on (DISPLAY is not set)." >&2
  exit 1
fi
if [ -x "./$MOX_LAUNCHER_PATH" ]; then
  exec "./$MOX_LAUNCHER_PATH"
fi
exec "./$MOX_GAME_PATH"
