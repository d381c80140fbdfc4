#!/usr/bin/env bash
# Builds the game for the browser into build-web/site and serves it at http://127.0.0.1:8000/
# until stopped; --no-serve only builds. The site is static: any web server can serve it.
set -euo pipefail
source "$(dirname "$0")/common.sh"

serve=1
for arg in "$@"; do
  case "$arg" in
    --no-serve) serve=0 ;;
    -h|--help) echo "Usage: scripts/web.sh [--no-serve]"; exit 0 ;;
    *) echo "scripts/web.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done

mox_install_packages web-build
# Closure Compiler, from npm (Debian's is too old for this emscripten), makes the scripts small.
command -v npm >/dev/null || mox_install_packages web-npm
(cd "$MOX_ROOT/web/closure" && npm ci --no-audit --no-fund --silent)
# The machine's node may not be Debian's; emscripten's own modules (acorn) are Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$MOX_ROOT/web" -B "$MOX_ROOT/build-web" >/dev/null
cmake --build "$MOX_ROOT/build-web" -j "$(nproc)"
echo "Site built in build-web/site"

if [ "$serve" = 1 ]; then
  echo "Serving at http://127.0.0.1:8000/ (Ctrl+C stops)"
  cd "$MOX_ROOT/build-web/site"
  exec python3 -m http.server 8000 --bind 127.0.0.1
fi
