#!/usr/bin/python3
"""The online server's static files against nginx serving the same site on this machine:
wrk -t2 -c50 -d5s on index.html and on the site's largest file, the two servers alternated
round by round; requests a second and p99 latency, medians and their ratios. nginx runs one
worker, as the server runs one thread, with sendfile and Debian's defaults otherwise.

Usage: bench/web/static_rate.py [ROUNDS] [WORKERS]
(after scripts/web.sh --no-serve; WORKERS: nginx's worker processes, 1 by default)
"""

import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SITE = os.path.join(ROOT, "build-web", "site")
SERVER = os.path.join(ROOT, "build", "server", "mox-server")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(port):
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on {port}")


def start_nginx(folder, port, workers):
    temp = "".join(f"  {kind}_temp_path {folder}/{kind};\n"
                   for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    with open(os.path.join(folder, "nginx.conf"), "w") as f:
        f.write(f"worker_processes {workers};\nerror_log {folder}/error.log;\npid {folder}/nginx.pid;\n"
                f"events {{ worker_connections 1024; }}\n"
                f"http {{\n  access_log off;\n{temp}  include /etc/nginx/mime.types;\n"
                f"  sendfile on;\n  tcp_nopush on;\n  keepalive_requests 100000;\n"
                f"  server {{ listen 127.0.0.1:{port}; root {SITE}; }}\n}}\n")
    return subprocess.Popen(["/usr/sbin/nginx", "-p", folder, "-c", f"{folder}/nginx.conf",
                             "-e", f"{folder}/error.log", "-g", "daemon off;"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start_server(folder, port):
    return subprocess.Popen([SERVER, "--port", str(port), "--site", SITE, "--game", ROOT,
                             "--store", os.path.join(folder, "rooms.sqlite"), "--per-address", "1000"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wrk(url):
    """(requests a second, p99 in ms) of one wrk run."""
    out = subprocess.run(["wrk", "-t2", "-c50", "-d5s", "--latency", url], capture_output=True, text=True,
                         check=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    value, unit = re.search(r"\s99%\s+([\d.]+)(us|ms|s)\b", out).groups()
    return rate, float(value) * {"us": 0.001, "ms": 1, "s": 1000}[unit]


def main(argv):
    rounds = int(argv[1]) if len(argv) > 1 else 3
    workers = int(argv[2]) if len(argv) > 2 else 1
    largest = max((n for n in os.listdir(SITE) if not n.endswith((".gz", ".br"))),
                  key=lambda n: os.path.getsize(os.path.join(SITE, n)))
    files = ["index.html", largest]
    folder = tempfile.mkdtemp(prefix="mox-static-rate-")
    ports = {"server": free_port(), "nginx": free_port()}
    processes = [start_server(folder, ports["server"]), start_nginx(folder, ports["nginx"], workers)]
    runs = {(who, f): [] for who in ports for f in files}
    try:
        for port in ports.values():
            wait_for(port)
        for _ in range(rounds):
            for f in files:
                for who, port in ports.items():
                    runs[(who, f)].append(wrk(f"http://127.0.0.1:{port}/{f}"))
    finally:
        for p in processes:
            p.terminate()
            p.wait(10)
        shutil.rmtree(folder, ignore_errors=True)
    print(f"wrk -t2 -c50 -d5s, {rounds} rounds alternated, nginx with {workers} worker(s)")
    print("%-28s %12s %12s %7s %10s %10s %7s" % ("File", "server req/s", "nginx req/s", "ratio",
                                                  "server p99", "nginx p99", "ratio"))
    for f in files:
        server_rate = statistics.median(r for r, _ in runs[("server", f)])
        nginx_rate = statistics.median(r for r, _ in runs[("nginx", f)])
        server_p99 = statistics.median(p for _, p in runs[("server", f)])
        nginx_p99 = statistics.median(p for _, p in runs[("nginx", f)])
        print("%-28s %12.0f %12.0f %6.2fx %8.2f ms %7.2f ms %6.2fx" % (
            f, server_rate, nginx_rate, server_rate / nginx_rate, server_p99, nginx_p99, server_p99 / nginx_p99))
    print("runs: " + "; ".join(f"{who} {f}: " + ", ".join(f"{r:.0f}/s {p:.2f} ms" for r, p in v)
                               for (who, f), v in runs.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
