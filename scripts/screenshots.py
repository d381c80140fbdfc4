#!/usr/bin/env python3
"""Takes the README's screenshots from the real programs under a private Xvfb: the launcher,
the board at the start, a roll, a field banner and the winner picture.

Usage: scripts/screenshots.py [BUILD_DIR]   (default: build; run scripts/run.sh or build first)
"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import mox_e2e  # noqa: E402

DOCS = os.path.join(ROOT, "docs")


def save(display, window, name):
    path = os.path.join(DOCS, name)
    subprocess.run(["import", "-window", window, path], check=True, timeout=30,
                   env=dict(os.environ, DISPLAY=display))
    print("wrote", os.path.relpath(path, ROOT))


def launcher_shot(display, stage):
    game = mox_e2e.Game(display, stage)
    try:
        env = dict(os.environ, DISPLAY=display)
        launcher = subprocess.Popen(["./MOX_Start"], cwd=game.folder, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found = subprocess.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                                str(launcher.pid), "--name", "^MOX ~ Das Tolomax$"],
                               capture_output=True, timeout=20, env=env)
        window = found.stdout.split()[0].decode()
        # Focus follows the pointer without a window manager; the first field has the focus.
        subprocess.run(["xdotool", "mousemove", "--window", window, "150", "30",
                        "type", "--delay", "20", "Anna"], check=True, env=env, timeout=20)
        subprocess.run(["xdotool", "key", "Tab", "type", "--delay", "20", "Bert"], check=True,
                       env=env, timeout=20)
        time.sleep(0.3)
        save(display, window, "launcher.png")
        subprocess.run(["xdotool", "key", "Escape"], env=env, timeout=20)
        launcher.wait(timeout=20)
    finally:
        game.stop()


def game_shots(display, stage):
    game = mox_e2e.Game(display, stage)
    try:
        game.write("data/player.dat", b"Anna\r\nBert")
        game.start()
        game.expect(mox_e2e.STARTUP_LINES)
        window = game.window()
        time.sleep(0.3)
        save(display, window, "board.png")
        banner_taken = False
        for count in range(200):
            game.click(mox_e2e.DIE_BUTTON)
            game.expect(["wuerfeln..."])
            line = game.next_line()
            while not (line.startswith("Player ") and " auf " in line):
                if " ist auf " in line and not banner_taken:
                    time.sleep(0.25)
                    save(display, window, "banner.png")
                    banner_taken = True
                line = game.next_line()
            if count == 0:
                time.sleep(0.3)
                save(display, window, "roll.png")
            if game.lines[-2].endswith(" hat gewonnen") and banner_taken:
                time.sleep(0.3)
                save(display, window, "winner.png")
                break
            if game.lines[-2].endswith(" hat gewonnen"):
                game.click(mox_e2e.NEW_GAME_BUTTON)
                game.expect(["Neues Spiel"])
        game.click(mox_e2e.QUIT_BUTTON)
        game.wait()
    finally:
        game.stop()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    stage = os.path.join(os.path.abspath(build), "game")
    mox_e2e.STAGE_DIR = stage
    os.makedirs(DOCS, exist_ok=True)
    xvfb = mox_e2e.Xvfb()
    display = xvfb.start()
    try:
        launcher_shot(display, stage)
        game_shots(display, stage)
    finally:
        xvfb.stop()


if __name__ == "__main__":
    main()
