#!/usr/bin/env bash
# Lighthouse's scores for the site as the online server sends it (compressed, with its caching
# headers) and as python's http.server does (uncompressed), runs alternated between the two,
# with its default mobile settings, in Debian's Chromium; each run with the machine's load
# average, since the simulated slow CPU multiplies what a busy machine adds. Run after
# scripts/web.sh --no-serve.
# Usage: bench/web/lighthouse.sh [RUNS] [server|python|both]   (each run's four scores and its paints)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-3}
hosts=${2:-both}
[ "$hosts" = both ] && hosts="server python"
cd "$here"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
out=$(mktemp -d)
server_port=$(free_port)
"$root/build/server/mox-server" --port "$server_port" --site "$root/build-web/site" --game "$root" \
  --store "$out/rooms.sqlite" >/dev/null &
server=$!
python_port=$(free_port)
python3 -m http.server "$python_port" --bind 127.0.0.1 --directory "$root/build-web/site" >/dev/null 2>&1 &
python=$!
trap 'kill "$server" "$python" 2>/dev/null || true; rm -rf "$out"' EXIT
sleep 0.5
for run in $(seq "$runs"); do
  for host in $hosts; do
    port=$server_port
    [ "$host" = python ] && port=$python_port
    load=$(cut -d' ' -f1 /proc/loadavg)
    CHROME_PATH=/usr/bin/chromium npx lighthouse "http://127.0.0.1:$port/" --quiet \
      --chrome-flags="--headless=new --no-sandbox" --output=json --output-path="$out/report.json"
    node -e '
      const r = require(process.argv[1]);
      const score = (c) => Math.round(r.categories[c].score * 100);
      const ms = (a) => Math.round(r.audits[a].numericValue);
      console.log(`${process.argv[3]} run ${process.argv[2]} (load ${process.argv[4]}): performance ${score("performance")}, ` +
                  `accessibility ${score("accessibility")}, best practices ${score("best-practices")}, SEO ${score("seo")}; ` +
                  `FCP ${ms("first-contentful-paint")} ms, LCP ${ms("largest-contentful-paint")} ms, ` +
                  `TBT ${ms("total-blocking-time")} ms, CLS ${r.audits["cumulative-layout-shift"].numericValue.toFixed(3)}, ` +
                  `speed index ${ms("speed-index")} ms`);
      for (const a of Object.values(r.audits))
        if (a.score !== null && a.score < 1 && !["informative", "manual", "notApplicable"].includes(a.scoreDisplayMode))
          console.log(`  ${a.id}: ${a.title} (${a.score})`);
    ' "$out/report.json" "$run" "$host" "$load"
  done
done
