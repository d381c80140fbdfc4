"""Runs the game's benchmarks side by side with their floors and prints each figure, its floor,
the ratio and the target. Medians over repeated runs; nothing here passes or fails."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import mox_e2e as e2e  # noqa: E402

STARTS = 21
IDLE_SECONDS = 10.0
IDLE_RUNS = 3
TICKS = os.sysconf("SC_CLK_TCK")


def game_copy(stage):
    """A private copy of the game folder, with a player file as the launcher leaves it."""
    tmp = tempfile.mkdtemp(prefix="mox-bench-")
    folder = os.path.join(tmp, "game")
    shutil.copytree(stage, folder)
    for name in ("data/log.txt", "data/player.dat"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    with open(os.path.join(folder, "data/player.dat"), "wb") as f:
        f.write(b"Anna\r\nBert")
    return tmp, folder


def x_env(display, **extra):
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", **extra)
    env.pop("XAUTHORITY", None)
    return env


def first_frame(command, folder, display, shim):
    """Milliseconds from exec to the end of the program's first SDL_UpdateRect, and the
    program's peak resident memory up to then, in MiB, as the program itself counts it (the
    shim reads its VmHWM): a child's rusage would also hold this Python's pages, which the
    child shares until its exec."""
    with tempfile.NamedTemporaryFile(prefix="mox-frame-") as stamp:
        env = x_env(display, LD_PRELOAD=shim, MOX_BENCH_FRAME_FILE=stamp.name)
        start = time.monotonic_ns()
        subprocess.run(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown, peak_kib = (int(v) for v in open(stamp.name).read().split())
    return (shown - start) / 1e6, peak_kib / 1024


def startup(args, folder, display):
    """Medians of the game's and the floor's start-up times and peak memories."""
    game, bare = [], []
    # Alternating runs, so that a slow moment of the machine hits both alike.
    for _ in range(STARTS):
        game.append(first_frame(["./data/MOX.exe"], folder, display, args.shim))
        bare.append(first_frame([args.bare], folder, display, args.shim))
    return ([statistics.median(run[i] for run in game) for i in (0, 1)],
            [statistics.median(run[i] for run in bare) for i in (0, 1)])


def window_shown(args, command, folder, display):
    """Milliseconds from the start of command to the end of its window's first painting,
    and the window's size."""
    result = subprocess.run([args.map_watch] + command, cwd=folder, env=x_env(display),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=60, check=True)
    ms, width, height = result.stdout.split()
    return float(ms), (int(width), int(height))


def launcher_startup(args, folder, display):
    """The launcher, a bare window of its size, and the same with one labelled button."""
    launcher, bare, text = [], [], []
    for _ in range(STARTS):
        ms, size = window_shown(args, ["./MOX_Start"], folder, display)
        launcher.append(ms)
        floor = [args.bare_dialog, str(size[0]), str(size[1])]
        bare.append(window_shown(args, floor, folder, display)[0])
        text.append(window_shown(args, floor + ["Spiel starten"], folder, display)[0])
    return (statistics.median(launcher), statistics.median(bare), statistics.median(text),
            size)


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def idle_cpu(folder, display, server_pid):
    """Per cent of one core that the idle game uses, and what its updates cost the X server."""
    process = subprocess.Popen(["./data/MOX.exe"], cwd=folder, env=x_env(display),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        for raw in process.stdout:
            if raw.rstrip(b"\n") == b"Start":
                break
        time.sleep(1.0)
        game0, server0, t0 = cpu_ticks(process.pid), cpu_ticks(server_pid), time.monotonic()
        time.sleep(IDLE_SECONDS)
        game1, server1, t1 = cpu_ticks(process.pid), cpu_ticks(server_pid), time.monotonic()
    finally:
        process.kill()
        process.wait()
    seconds = t1 - t0
    return (100.0 * (game1 - game0) / TICKS / seconds,
            100.0 * (server1 - server0) / TICKS / seconds)


def measured(command, env=None):
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600,
                            check=True)
    return {name: float(value) for name, value, *_ in
            (line.split() for line in result.stdout.splitlines())}


def largest_board(path):
    """As many fields as the game reads: the file fills its 1 MiB limit."""
    text = ""
    i = 0
    while True:
        line = f"{100 + i % 500} {200 + i % 300}\n"
        if len(text) + len(line) > 1 << 20:
            break
        text += line
        i += 1
    with open(path, "w") as f:
        f.write(text)
    return i


def row(name, value, unit, floor_name, floor, target):
    ratio = value / floor
    verdict = "ok" if ratio <= target else "MISSED"
    print(f"{name:<28} {value:10.2f} {unit:<3} {floor_name:<24} {floor:10.2f} {unit:<3}"
          f" {ratio:6.2f}x  (target <= {target}x: {verdict})")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--game", required=True, help="the staged game folder")
    parser.add_argument("--bench", required=True, help="the mox_bench program")
    parser.add_argument("--bare", required=True, help="the bare SDL window program")
    parser.add_argument("--shim", required=True, help="the first-frame preload library")
    parser.add_argument("--map-watch", required=True, help="the window-timing program")
    parser.add_argument("--bare-dialog", required=True, help="the bare FLTK window program")
    args = parser.parse_args()
    # The programs run in the game's folder, so relative paths would point nowhere.
    for name in ("game", "bench", "bare", "shim", "map_watch", "bare_dialog"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))

    xvfb = e2e.Xvfb()
    display = xvfb.start()
    tmp, folder = game_copy(args.game)
    try:
        print(f"figure                       {'value':>10}     floor                    "
              f"{'value':>10}     ratio")
        sys.stdout.flush()
        (game_ms, game_mib), (bare_ms, bare_mib) = startup(args, folder, display)
        row("start-up to first frame", game_ms, "ms", "bare SDL window + board", bare_ms, 1.25)
        row("peak memory at first frame", game_mib, "MiB", "bare SDL window + board", bare_mib,
            1.3)

        pass_figures = measured([args.bench, "pass", folder], env=x_env(display))
        row("one loop pass (no pause)", pass_figures["pass"], "us", "memcpy of 800x600x4",
            pass_figures["frame_copy"], 2.5)
        row("drawing of a whole frame", pass_figures["drawing"], "us", "memcpy of 800x600x4",
            pass_figures["frame_copy"], 2.5)
        print(f"{'':<28} beside it: the window update {pass_figures['update']:.1f} us (the X"
              f" server's copy), a pass that draws and shows the frame"
              f" {pass_figures['drawing_pass']:.1f} us")

        runs = [idle_cpu(folder, display, xvfb.process.pid) for _ in range(IDLE_RUNS)]
        game_cpu = statistics.median(r[0] for r in runs)
        server_cpu = statistics.median(r[1] for r in runs)
        verdict = "ok" if game_cpu <= 1.5 else "MISSED"
        print(f"{'idle CPU over 10 s':<28} {game_cpu:10.2f} %   of one core (target <= 1.5 %:"
              f" {verdict}); the X server meanwhile {server_cpu:.2f} %")

        coords = os.path.join(tmp, "largest.dat")
        fields = largest_board(coords)
        reader = measured([args.bench, "reader", coords])
        row(f"reader, {fields} pairs", reader["reader"] / 1000, "ms", "read + strtol loop",
            reader["strtol_loop"] / 1000, 2.0)

        if os.path.exists(os.path.join(folder, "MOX_Start")):
            launcher_ms, dialog_ms, text_ms, size = launcher_startup(args, folder, display)
            # Any window that shows text pays for FLTK's first text, so the floor is a window
            # of the dialog's size with one labelled button.
            row("launcher start to dialog", launcher_ms, "ms",
                f"FLTK {size[0]}x{size[1]} + button", text_ms, 1.1)
            print(f"{'':<28} the same window bare, without text: {dialog_ms:.1f} ms")
        else:
            print(f"{'launcher start to dialog':<28} not yet measurable: no MOX_Start "
                  f"in {args.game}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
        xvfb.stop()


if __name__ == "__main__":
    main()
