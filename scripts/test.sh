#!/usr/bin/env bash
# Installs whatever of scripts/packages.txt is missing, then builds and runs the whole test
# suite twice: as shipped, and with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# browser build in Chromium.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Every group but web-npm, which tests/web/run.sh asks for only where Node.js came without npm.
mox_install_packages build run package art test server web-build web-test

status=0
for variant in build build-asan; do
  # scripts/run.sh may have set build/ up without the tests.
  extra=(-DBUILD_TESTING=ON)
  [ "$variant" = build-asan ] && extra+=(-DMOX_SANITIZE=ON)
  echo "== $variant"
  mox_build "$variant" "${extra[@]}"
  (cd "$MOX_ROOT/$variant" && ctest --output-on-failure -j 2) || status=1
done
echo "== web"
"$MOX_ROOT/tests/web/run.sh" "$MOX_ROOT/build" || status=1
exit $status
