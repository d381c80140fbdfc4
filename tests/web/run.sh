#!/usr/bin/env bash
# The browser tests: builds the site and the online server (scripts/web.sh --no-serve), serves
# the site with Python's http.server on a free local port, as a static host would, and drives
# it in Debian's Chromium through playwright-core (never a browser download); the online tests
# start the server themselves. The native build folder (default build/) supplies the
# reference frames and player files. Usage: tests/web/run.sh [NATIVE_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/common.sh"
native=$(cd "${1:-$MOX_ROOT/build}" && pwd)

mox_install_packages web-test
# npm comes with the machine's Node.js where that is not Debian's; Debian's own is a package.
command -v npm >/dev/null || mox_install_packages web-npm
"$MOX_ROOT/scripts/web.sh" --no-serve
cmake --build "$native" -j "$(nproc)" --target web_reference stage_game_files >/dev/null

cd "$here"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$MOX_ROOT/build-web/site" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done

MOX_SITE_URL="http://127.0.0.1:$port/" \
MOX_WEB_REFERENCE="$native/tests/web/web_reference" \
MOX_GAME_FOLDER="$native/game" \
MOX_SITE_FOLDER="$MOX_ROOT/build-web/site" \
MOX_SERVER="$MOX_ROOT/build/server/mox-server" \
MOX_ROOT="$MOX_ROOT" \
  node --test "$here/site.test.mjs" "$here/events.test.mjs" "$here/fit.test.mjs" \
    "$here/load.test.mjs" "$here/online.test.mjs" "$here/online_session.test.mjs" "$here/resume.test.mjs"
