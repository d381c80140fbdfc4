#!/usr/bin/env bash
# Builds the game and its benchmarks and prints each figure beside its floor:
#   bench/run.sh [BUILD_DIR]     (default: build)
# The same as `cmake --build build --target bench`.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
mox_install_packages
build=${1:-build}
mox_build "$build"
cmake --build "$MOX_ROOT/$build" --target bench
