#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite twice: as shipped, and
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the browser build in Chromium.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mox_install_packages

status=0
for variant in build build-asan; do
  extra=()
  [ "$variant" = build-asan ] && extra=(-DMOX_SANITIZE=ON)
  echo "== $variant"
  mox_build "$variant" "${extra[@]}"
  (cd "$MOX_ROOT/$variant" && ctest --output-on-failure -j 2) || status=1
done
echo "== web"
"$MOX_ROOT/tests/web/run.sh" "$MOX_ROOT/build" || status=1
exit $status
