#!/usr/bin/env bash
# A first visit from the online server and from python's plain server, alternated, through a
# relay that slows every byte to 1.6 Mbit/s and a 150 ms round trip, the service worker at
# work (first_visit.mjs): click to board and the bytes moved. Run after scripts/web.sh --no-serve.
# Usage: bench/web/first_visit.sh [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rounds=${1:-3}
cd "$here"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
store=$(mktemp -d)
server_port=$(free_port)
"$root/build/server/mox-server" --port "$server_port" --site "$root/build-web/site" --game "$root" \
  --store "$store/rooms.sqlite" >/dev/null &
server=$!
plain_port=$(free_port)
# python3 -m http.server, with a listen queue longer than its 5: behind the slow relay the
# page's and the worker's connections arrive at once, and the fifth would be refused.
python3 -c 'import functools, http.server as h, sys
h.ThreadingHTTPServer.request_queue_size = 128
h.test(HandlerClass=functools.partial(h.SimpleHTTPRequestHandler, directory=sys.argv[2]),
       ServerClass=h.ThreadingHTTPServer, port=int(sys.argv[1]), bind="127.0.0.1")' \
  "$plain_port" "$root/build-web/site" >/dev/null 2>&1 &
plain=$!
trap 'kill "$server" "$plain" 2>/dev/null || true; rm -rf "$store"' EXIT
sleep 0.5
node first_visit.mjs "$rounds" "server=http://127.0.0.1:$server_port/" "python=http://127.0.0.1:$plain_port/"
