#!/usr/bin/env bash
# Builds the game and its benchmarks and prints each figure beside its floor:
#   bench/run.sh [BUILD_DIR]     (default: build)
# The same as `cmake --build build --target bench`.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
mox_install_packages build run test
build=${1:-build}
mox_build "$build" -DBUILD_TESTING=ON
cmake --build "$MOX_ROOT/$build" --target bench
