#!/usr/bin/env bash
# Lighthouse's scores for the site as python's http.server serves it (uncompressed) or as the
# online server does (compressed, with its caching headers), with its default mobile settings,
# in Debian's Chromium. Run after scripts/web.sh --no-serve.
# Usage: bench/web/lighthouse.sh [RUNS] [python|server]   (prints each run's four scores and its paints)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
runs=${1:-3}
host=${2:-python}
cd "$here"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
out=$(mktemp -d)
if [ "$host" = server ]; then
  "$root/build/server/mox-server" --port "$port" --site "$root/build-web/site" --game "$root" \
    --store "$out/rooms.sqlite" >/dev/null &
else
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web/site" >/dev/null 2>&1 &
fi
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$out"' EXIT
sleep 0.5
for run in $(seq "$runs"); do
  CHROME_PATH=/usr/bin/chromium npx lighthouse "http://127.0.0.1:$port/" --quiet \
    --chrome-flags="--headless=new --no-sandbox" --output=json --output-path="$out/report.json"
  node -e '
    const r = require(process.argv[1]);
    const score = (c) => Math.round(r.categories[c].score * 100);
    const ms = (a) => Math.round(r.audits[a].numericValue);
    console.log(`run ${process.argv[2]}: performance ${score("performance")}, accessibility ${score("accessibility")}, ` +
                `best practices ${score("best-practices")}, SEO ${score("seo")}; FCP ${ms("first-contentful-paint")} ms, ` +
                `LCP ${ms("largest-contentful-paint")} ms, TBT ${ms("total-blocking-time")} ms, CLS ${r.audits["cumulative-layout-shift"].numericValue.toFixed(3)}, speed index ${ms("speed-index")} ms`);
    for (const a of Object.values(r.audits))
      if (a.score !== null && a.score < 1 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual" && a.scoreDisplayMode !== "notApplicable")
        console.log(`  ${a.id}: ${a.title} (${a.score})`);
  ' "$out/report.json" "$run"
done
