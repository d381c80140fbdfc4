#!/usr/bin/env bash
# Builds the game for the browser into build-web/site and the online server into build/, then
# runs the server in the foreground: the site and online play at http://127.0.0.1:8000/ until
# Ctrl+C or SIGTERM. --port N serves on another port; --no-serve only builds. The site alone
# is static: any web server can serve it, without online play.
set -euo pipefail
source "$(dirname "$0")/common.sh"

serve=1
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port)
      [ $# -ge 2 ] || { echo "scripts/web.sh: --port needs a number" >&2; exit 2; }
      port=$2; shift ;;
    -h|--help) echo "Usage: scripts/web.sh [--port N] [--no-serve]"; exit 0 ;;
    *) echo "scripts/web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

mox_install_packages build web-build server
# Closure Compiler, from npm (Debian's is too old for this emscripten), makes the scripts small.
command -v npm >/dev/null || mox_install_packages web-npm
(cd "$MOX_ROOT/web/closure" && npm ci --no-audit --no-fund --silent)
# The machine's node may not be Debian's; emscripten's own modules (acorn) are Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$MOX_ROOT/web" -B "$MOX_ROOT/build-web" >/dev/null
cmake --build "$MOX_ROOT/build-web" -j "$(nproc)"
echo "Site built in build-web/site"

# A first build leaves the tests out, which need packages the server does not; a build folder
# that scripts/test.sh has set up keeps them.
testing=()
[ -f "$MOX_ROOT/build/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
cmake -S "$MOX_ROOT" -B "$MOX_ROOT/build" -DMOX_SERVER=ON "${testing[@]}" >/dev/null
cmake --build "$MOX_ROOT/build" -j "$(nproc)" --target mox-server
echo "Server built in build/server/mox-server"

if [ "$serve" = 1 ]; then
  echo "Serving at http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec "$MOX_ROOT/build/server/mox-server" --port "$port" --site "$MOX_ROOT/build-web/site" \
    --game "$MOX_ROOT" --store "$MOX_ROOT/build/mox-rooms.sqlite"
fi
