#!/usr/bin/env bash
# The retry after a download stopped mid-file (stall_retry.mjs), against the site on python's
# plain server: from the server answering again to the game's start, five rounds and their
# median. Run after scripts/web.sh --no-serve.
# Usage: bench/web/stall_retry.sh [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$here"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web/site" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 0.5
node stall_retry.mjs "http://127.0.0.1:$port/" "${1:-5}"
