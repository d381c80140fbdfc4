#!/usr/bin/python3
"""The page's figures beside their floors, alternated round by round: page load to the first
frame against a page that only loads the eight pictures and draws the board, and one roll of
the page against one roll of the native game (under Xvfb). Medians; nothing passes or fails.

Usage: bench/web/bench.py [ROUNDS]   (after scripts/web.sh --no-serve and the native build)
"""

import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import mox_e2e as e2e  # noqa: E402
import xharness  # noqa: E402


def native_roll(display):
    """Seconds from "wuerfeln..." to its result on the game's standard output."""
    game = e2e.Game(display, os.path.join(ROOT, "build", "game"))
    try:
        game.write("data/player.dat", b"Anna\r\nBert")
        game.start()
        game.read_until(lambda line: line == "Start")
        window = game.window()
        game.xdotool("mousemove", "--window", window, "680", "240", "click", "1")
        game.read_until(lambda line: line == "wuerfeln...")
        started = time.monotonic()
        game.read_until(lambda line: line.startswith("Es wurde eine"))
        return (time.monotonic() - started) * 1000
    finally:
        game.stop()


def main(argv):
    rounds = int(argv[1]) if len(argv) > 1 else 5
    served = tempfile.mkdtemp(prefix="mox-web-bench-")
    os.symlink(os.path.join(ROOT, "build-web", "site"), os.path.join(served, "site"))
    os.makedirs(os.path.join(served, "floor"))
    shutil.copy(os.path.join(HERE, "floor.html"), os.path.join(served, "floor"))
    shutil.copytree(os.path.join(ROOT, "gfx"), os.path.join(served, "floor", "gfx"))
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1",
                               "--directory", served], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xvfb = xharness.Xvfb()
    xvfb.start()
    figures = {"game": [], "floor": [], "roll": [], "native_roll": [], "scripts": [], "main": []}
    try:
        time.sleep(0.5)
        for _ in range(rounds):
            out = subprocess.run(["node", os.path.join(HERE, "measure.mjs"), "http://127.0.0.1:%d/" % port, "1"],
                                 check=True, capture_output=True, text=True).stdout
            for name, values in json.loads(out).items():
                figures[name] += values
            figures["native_roll"].append(native_roll(xvfb.display))
    finally:
        xvfb.stop()
        server.kill()
        shutil.rmtree(served, ignore_errors=True)
    median = {name: statistics.median(values) for name, values in figures.items()}
    print("%-40s %10s %10s %7s %8s" % ("Figure", "Value", "Floor", "Ratio", "Target"))
    print("%-40s %8.0f ms %8.0f ms %6.2fx %8s" % ("page load to the first frame", median["game"],
                                                   median["floor"], median["game"] / median["floor"], "<= 1.25x"))
    print("%-40s %8.0f ms %8.0f ms %6.2fx %8s" % ("one roll, page against native game", median["roll"],
                                                   median["native_roll"], median["roll"] / median["native_roll"], "<= 1.05x"))
    print("the page's path: scripts run at %.0f ms, the game's main starts at %.0f ms, its first frame at %.0f ms"
          % (median["scripts"], median["main"], median["game"]))
    print("runs: " + json.dumps({k: [round(v) for v in vs] for k, vs in figures.items()}))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
