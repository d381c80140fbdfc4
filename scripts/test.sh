#!/usr/bin/env bash
# Installs whatever of scripts/packages.txt is missing, then builds and runs the whole test
# suite twice: as shipped, and with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mox_install_packages all

status=0
for variant in build build-asan; do
  # scripts/run.sh may have set build/ up without the tests.
  extra=(-DBUILD_TESTING=ON)
  [ "$variant" = build-asan ] && extra+=(-DMOX_SANITIZE=ON)
  echo "== $variant"
  mox_build "$variant" "${extra[@]}"
  (cd "$MOX_ROOT/$variant" && ctest --output-on-failure -j 2) || status=1
done
exit $status
