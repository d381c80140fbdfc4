#!/usr/bin/env bash
# Installs what is missing, builds everything, and starts MOX in the staged game folder.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mox_install_packages
mox_build build
cd "$MOX_ROOT/build/game"
if [ -z "${DISPLAY:-}" ]; then
  echo "Built and staged in build/game; no display to start MOX on (DISPLAY is not set)." >&2
  exit 1
fi
if [ -x ./MOX_Start ]; then
  exec ./MOX_Start
fi
exec ./data/MOX.exe
