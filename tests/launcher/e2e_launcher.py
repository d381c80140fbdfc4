#!/usr/bin/python3
"""End-to-end runs of the real MOX_Start in a copy of the game folder under a private Xvfb.

The game in the copy is a stand-in script that records its working directory and its
arguments, so a run shows exactly what the launcher wrote and started.

Usage: e2e_launcher.py PATH/TO/MOX_Start PATH/TO/background.bmp
"""

import math
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import xharness  # noqa: E402

LAUNCHER = None
BACKGROUND = None
DISPLAY = None
TITLE = "^MOX ~ Das Tolomax$"
# xdotool matches the window name in the locale's encoding, so the umlaut is left open.
ABOUT_TITLE = "^Info .*ber MOX_Start$"
CLIENT = (375, 211)  # 250 x 130 dialog units
# The launcher's line on standard error when data/player.dat cannot be written, with its cause.
CANNOT_WRITE = "MOX_Start: Fehler beim Erstellen der Spieler: data/player.dat: %s\n"
# Each control's rectangle in dialog units.
CONTROL_UNITS = {
    "name1": (70, 52, 109, 13),
    "name2": (70, 68, 109, 13),
    "start": (81, 109, 60, 14),
    "quit": (193, 109, 50, 14),
    "label1": (7, 55, 58, 10),
    "label2": (7, 70, 58, 10),
}


def pixels(units, across, scale=1.0):
    """Dialog units in pixels, rounded as the layer rounds (half away from zero): 6 x 13
    pixels per 4 x 8 units at 96 dpi, grown by the desktop's scale."""
    return int(math.floor(units * (1.5 if across else 1.625) * scale + 0.5))


def controls(scale=1.0):
    return {name: (pixels(x, True, scale), pixels(y, False, scale), pixels(cx, True, scale),
                   pixels(cy, False, scale)) for name, (x, y, cx, cy) in CONTROL_UNITS.items()}


CONTROLS = controls()


def centre(name, rects=CONTROLS):
    x, y, w, h = rects[name]
    return x + w // 2, y + h // 2


def xdotool(*args):
    return xharness.xdotool(DISPLAY, *args)


def run_x(command):
    result = xharness.run(command, env=xharness.x_env(DISPLAY))
    if result.returncode != 0:
        raise xharness.Failure(f"{command} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode()


class Launcher(unittest.TestCase):
    def setUp(self):
        self.root, self.folder = xharness.copy_game_folder(os.path.dirname(LAUNCHER), "launcher-e2e-")
        os.makedirs(os.path.join(self.folder, "data"), exist_ok=True)
        self.record = os.path.join(self.root, "started.txt")
        game = os.path.join(self.folder, "data", "MOX.exe")
        if os.path.lexists(game):
            os.remove(game)
        with open(game, "w") as f:
            # It also lists what its open files are, to show that it got none of the launcher's.
            f.write('#!/bin/sh\nls -l /proc/$$/fd > "%s.fds"\necho "$MOX_START_PIPE" > "%s.pipe"\n'
                    'grep SigIgn /proc/$$/status > "%s.signals"\n'
                    '{ pwd; echo "$#"; for a in "$@"; do echo "$a"; done; } > "%s"\n'
                    % (self.record, self.record, self.record, self.record))
        os.chmod(game, 0o755)
        self.player_file = os.path.join(self.folder, "data", "player.dat")
        self.process = None

    def tearDown(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def fresh_folder(self):
        """For the next case of a table: the last case's folder goes, a new one comes."""
        self.tearDown()
        self.setUp()

    def start(self, as_nobody=False, home=None, file_calls=None, pass_fds=(), prefix=(), errors_to=None,
              extra_env=None):
        """prefix: a command that runs the launcher in its own process (sh -c 'exec ...',
        prlimit); errors_to: its standard error instead of the file self.errors."""
        # Beside the copy, so that the launcher can read it also when it runs as nobody.
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"), self.root)
        env = dict(os.environ, DISPLAY=DISPLAY,
                   LSAN_OPTIONS="suppressions=%s/lsan.supp:print_suppressions=0" % self.root)
        env.pop("XAUTHORITY", None)
        env.pop("GDK_SCALE", None)
        env.update(extra_env or {})
        if home:
            env["HOME"] = home
        command = list(prefix) + [os.path.join(self.folder, "MOX_Start")]
        if as_nobody:
            subprocess.run(["chown", "-R", "nobody:nogroup", self.root], check=True)
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        if file_calls:
            # The leak check of the sanitizer build cannot run under a tracer; the other cases
            # make it.
            command = ["strace", "-f", "-qq", "-e", "trace=%file", "-o", file_calls] + command
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        self.errors = os.path.join(self.root, "stderr.txt")
        with open(self.errors, "wb") as errors:
            self.process = subprocess.Popen(command, cwd=self.folder, env=env, pass_fds=pass_fds,
                                            stdout=subprocess.DEVNULL,
                                            stderr=errors if errors_to is None else errors_to)
        self.pid = self.traced_child(command[-1]) if file_calls else self.process.pid
        self.window = self.find_window(TITLE)
        # Without a window manager the keyboard follows the pointer.
        xdotool("mousemove", "--window", self.window, 3, 3)
        return self.window

    def traced_child(self, program):
        """The launcher's process id under the tracer: the tracer's child that runs program.
        strace first starts short-lived children of its own to probe the kernel."""
        children = "/proc/%d/task/%d/children" % (self.process.pid, self.process.pid)
        program = os.path.realpath(program)
        for _ in range(500):
            with open(children) as f:
                for pid in f.read().split():
                    try:
                        if os.readlink("/proc/%s/exe" % pid) == program:
                            return int(pid)
                    except OSError:
                        pass
            time.sleep(0.01)
        self.fail("the tracer started no launcher")

    def find_window(self, title):
        return xharness.find_window(DISPLAY, self.pid, title)

    def wait_for_menu(self):
        """Waits until a popup menu is shown: a second visible window of the launcher."""
        for _ in range(200):
            if len(xharness.visible_windows(DISPLAY, self.pid)) >= 2:
                return
            time.sleep(0.02)
        self.fail("no window menu appeared")

    def wait_for_windows(self, accept, failure):
        """Waits until the set of the launcher's visible windows satisfies accept."""
        for _ in range(500):
            if accept(set(xharness.visible_windows(DISPLAY, self.pid))):
                return
            time.sleep(0.02)
        self.fail(failure)

    def click(self, name, button=1, rects=CONTROLS):
        x, y = centre(name, rects)
        xdotool("mousemove", "--window", self.window, x, y, "click", button)

    def type_names(self, first, second):
        xdotool("type", first)
        xdotool("key", "Tab")
        xdotool("type", second)

    def wait_end(self, code=0, errors=""):
        """Waits for the launcher to end and checks its exit code and standard error (by
        default: a clean and quiet end)."""
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the launcher did not end")
        self.assertEqual(self.read(self.errors).decode("utf-8", errors="replace"), errors)
        self.assertEqual(self.process.returncode, code)

    def geometry(self, window):
        values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def confirm_error_box(self, lines=None):
        """Finds the error box, checks that it lies centred over the dialog and shows the
        error icon (a red disc at its left) and as many lines of text as given, and closes
        it with Enter."""
        box = self.find_window("^Fehler$")
        bx, by, bw, bh = self.geometry(box)
        dx, dy, dw, dh = self.geometry(self.window)
        self.assertLessEqual(abs((bx + bw // 2) - (dx + dw // 2)), 2, "not centred over the dialog")
        self.assertLessEqual(abs((by + bh // 2) - (dy + dh // 2)), 2, "not centred over the dialog")
        shot = xharness.screenshot(DISPLAY, box)
        red = [(x, y) for x in range(0, 60) for y in range(0, min(60, shot.height))
               if (lambda r, g, b: r > 150 and g < 80 and b < 80)(*shot.pixel(x, y))]
        self.assertGreater(len(red), 200, "no error icon")
        if lines is not None:
            self.assertEqual(self.text_lines(shot), lines, "lines of text in the box")
        xdotool("mousemove", "--window", box, 5, 5)
        xdotool("key", "Return")
        xdotool("mousemove", "--window", self.window, 3, 3)
        self.assert_running()
        self.assertFalse(self.window_exists("^Fehler$"))

    def assert_running(self):
        """Proves that the launcher has acted on everything sent before and is still open with
        its dialog alone: a right click sent after it is answered with the window menu as the
        only window beside the dialog (a box left open would keep the click from the dialog),
        and Escape closes that menu again."""
        dialog = int(self.window)
        before = set(xharness.visible_windows(DISPLAY, self.pid))
        xdotool("mousemove", "--window", self.window, 200, 20, "click", 3)
        self.wait_for_windows(
            lambda shown: dialog in shown and len(shown) == 2 and not shown & (before - {dialog}),
            "the dialog did not answer with its window menu")
        xdotool("key", "Escape")
        self.wait_for_windows(lambda shown: shown == {dialog}, "the window menu did not close")
        self.assertIsNone(self.process.poll(), "the launcher ended")

    def window_exists(self, title):
        return bool(xharness.visible_windows(DISPLAY, self.pid, title))

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def assert_shows_the_dialog(self, shot, client, rects):
        """The picture fills the client area, stretched smoothly, around the controls at
        `rects`; the fields are white inside, the disabled start button grey."""
        self.assertEqual((shot.width, shot.height), client)
        expected = Image.open(BACKGROUND).convert("RGB").resize(client, Image.BILINEAR)

        def covered(px, py, labels=False):
            return any(x - 2 <= px < x + w + 2 and y - 2 <= py < y + h + 2
                       for name, (x, y, w, h) in rects.items()
                       if labels or not name.startswith("label"))

        # Away from the fields and buttons (the labels have no box of their own) the
        # screenshot follows a bilinear stretch of the bitmap closely.
        differences = []
        for py in range(0, client[1], 3):
            for px in range(0, client[0], 3):
                if not covered(px, py):
                    a = shot.pixel(px, py)
                    b = expected.getpixel((px, py))
                    differences.append(sum(abs(a[i] - b[i]) for i in range(3)) / 3)
        self.assertLess(sum(differences) / len(differences), 6.0)
        self.assertLess(len([d for d in differences if d > 60]) / len(differences), 0.02)
        # Away from the labels as well, it is that stretch to a rounding step: a picture
        # stretched without mixing, or shifted by a pixel, is many steps off at every edge.
        worst = max(max(abs(a - b) for a, b in zip(shot.pixel(px, py), expected.getpixel((px, py))))
                    for py in range(client[1]) for px in range(client[0])
                    if not covered(px, py, labels=True))
        self.assertLessEqual(worst, 3)
        for name in ("name1", "name2"):
            x, y, w, h = rects[name]
            self.assertEqual(shot.pixel(x + w - 6, y + h // 2), (255, 255, 255), name)
        x, y, w, h = rects["start"]
        r, g, b = shot.pixel(x + 3, y + h - 4)
        self.assertTrue(r == g == b and 150 <= r <= 230, ("start", (r, g, b)))

    def test_opens_centred_with_picture_and_controls(self):
        window = self.start()
        geometry = xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in geometry.split())
        self.assertEqual((int(values["WIDTH"]), int(values["HEIGHT"])), CLIENT)
        self.assertLessEqual(abs(int(values["X"]) - (1024 - CLIENT[0]) // 2), 1)
        self.assertLessEqual(abs(int(values["Y"]) - (768 - CLIENT[1]) // 2), 1)

        shot = xharness.screenshot(DISPLAY, window)
        self.assert_shows_the_dialog(shot, CLIENT, CONTROLS)
        # The window manager is offered no minimize, maximize or resize: only move and close
        # (the Motif hints), at the template's fixed size, in the program's window class.
        properties = run_x(["xprop", "-id", str(window), "WM_CLASS", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"])
        self.assertIn('WM_CLASS(STRING) = "MOX", "MOX"', properties)
        self.assertIn("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0", properties)
        self.assertIn("program specified minimum size: 375 by 211", properties)
        self.assertIn("program specified maximum size: 375 by 211", properties)

    def test_start_writes_the_names_and_starts_the_game(self):
        # A descriptor the launcher got from whoever started it is not the game's either.
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        self.start(pass_fds=[write_end])
        os.close(write_end)
        self.click("start")  # still disabled: nothing happens
        self.assert_running()
        # The focus starts in the player-1 field.
        self.type_names("Jürgen", "Bert Ö")
        xdotool("key", "Return")  # Enter in a name field does nothing
        self.assert_running()
        self.assertFalse(os.path.exists(self.player_file))
        self.click("start")
        self.wait_end()
        self.assertEqual(self.read(self.player_file), b"J\xfcrgen\r\nBert \xd6")
        for _ in range(100):
            if os.path.exists(self.record) and self.read(self.record).count(b"\n") >= 2:
                break
            time.sleep(0.05)
        self.assertEqual(self.read(self.record).decode(), "%s\n0\n" % os.path.realpath(self.folder))
        # Beyond standard input, output and error, nothing of the launcher's: no socket (its
        # X connection), no pipe (the one it was given); the one pipe it gets is the one it
        # tells its start on, named to it.
        with open(self.record + ".fds") as f:
            inherited = [line.split()[-3:] for line in f if "->" in line]
        self.assertEqual(self.read(self.record + ".pipe"), b"3\n")
        others = [(fd, what) for fd, _, what in inherited
                  if fd not in ("0", "1", "2") and ("socket" in what or "pipe" in what)]
        self.assertEqual([fd for fd, _ in others], ["3"])
        self.assertTrue(others[0][1].startswith("pipe:"))

    def test_quit_escape_and_close_button_write_and_start_nothing(self):
        ways = {
            "Verlassen": lambda: self.click("quit"),
            "Escape": lambda: xdotool("key", "Escape"),
            "close button": lambda: xharness.close_request(DISPLAY, self.window),
            # From the player-2 field the tab order leads over "Spiel starten" to "Verlassen";
            # Enter on a focused button clicks it.
            "Enter on Verlassen": lambda: xdotool("key", "Tab", "Tab", "Return"),
        }
        for way, act in ways.items():
            with self.subTest(way=way):
                with open(self.player_file, "wb") as f:
                    f.write(b"Alt\r\nAlter")
                self.start()
                self.type_names("Anna", "Bert")
                act()
                self.wait_end()
                self.assertEqual(self.read(self.player_file), b"Alt\r\nAlter")
                self.assertFalse(os.path.exists(self.record))

    def test_missing_data_folder_shows_the_error_each_time(self):
        shutil.rmtree(os.path.join(self.folder, "data"))
        self.start()
        self.type_names("Anna", "Bert")
        for _ in range(2):
            self.click("start")
            self.confirm_error_box()
        self.click("quit")
        self.wait_end(errors=CANNOT_WRITE % "Datei oder Ordner nicht gefunden" * 2)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "data")))
        self.assertFalse(os.path.exists(self.record))

    def test_a_full_disk_keeps_the_old_file(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        data = os.path.join(self.folder, "data")
        game = self.read(os.path.join(data, "MOX.exe"))
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", data], check=True)
        try:
            with open(os.path.join(data, "MOX.exe"), "wb") as f:
                f.write(game)
            os.chmod(os.path.join(data, "MOX.exe"), 0o755)
            with open(self.player_file, "wb") as f:
                f.write(b"Alt\r\nAlter")
            with open(os.path.join(data, "filler"), "wb", buffering=0) as f:
                try:
                    while True:
                        f.write(b"x" * 1024)
                except OSError:
                    pass
            before = sorted(os.listdir(data))
            self.start()
            self.type_names("Anna", "Bert")
            self.click("start")
            self.confirm_error_box()
            self.assertEqual(self.read(self.player_file), b"Alt\r\nAlter")
            self.assertEqual(sorted(os.listdir(data)), before, "a temporary file was left")
            xdotool("key", "Escape")
            self.wait_end(errors=CANNOT_WRITE % "kein Platz mehr auf dem Datentr\u00e4ger")
            self.assertFalse(os.path.exists(self.record))
        finally:
            if self.process and self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            subprocess.run(["umount", data], check=True)

    def test_a_game_that_cannot_start_is_reported_over_the_open_dialog(self):
        cases = {
            "missing": (lambda game: os.remove(game), "Datei oder Ordner nicht gefunden"),
            "not executable": (lambda game: os.chmod(game, 0o644), "keine Berechtigung"),
            "a directory": (lambda game: (os.remove(game), os.mkdir(game)), "keine Berechtigung"),
        }
        for case, (make, cause) in cases.items():
            with self.subTest(case=case):
                self.fresh_folder()
                make(os.path.join(self.folder, "data", "MOX.exe"))
                self.start()
                self.type_names("Anna", "Bert")
                self.click("start")
                self.confirm_error_box()
                self.assertEqual(self.read(self.player_file), b"Anna\r\nBert")
                # The dialog keeps its names: a second click writes and reports again.
                os.remove(self.player_file)
                self.click("start")
                self.confirm_error_box()
                self.assertEqual(self.read(self.player_file), b"Anna\r\nBert")
                xdotool("key", "Escape")
                line = "MOX_Start: data/MOX.exe konnte nicht gestartet werden: %s\n" % cause
                self.wait_end(code=1, errors=line * 2)

    def test_no_settings_file_is_read_or_written(self):
        """FLTK's settings files (~/.fltk, /etc/fltk) are never opened, by any user; a fresh
        home folder stays empty."""
        for as_nobody in (True, False):
            with self.subTest(as_nobody=as_nobody):
                self.fresh_folder()
                home = os.path.join(self.root, "home")
                os.mkdir(home)
                calls = os.path.join(self.root, "calls.txt")
                self.start(as_nobody=as_nobody, home=home, file_calls=calls)
                # Focus, text dragging and tooltips are the options FLTK looks up on a click
                # into a field, on typing and on moving the focus.
                self.click("name1")
                self.type_names("Anna", "Bert")
                xdotool("key", "Tab", "Tab", "shift+Tab")
                self.click("name2")
                self.click("quit")
                self.wait_end()
                self.assertEqual(os.listdir(home), [])
                with open(calls) as f:
                    opened = [line for line in f if "fltk" in line]
                self.assertEqual(opened, [])

    def test_window_menu_opens_the_about_box_and_closes(self):
        self.start()
        # A right click offers the window menu; its second entry is the about box.
        xdotool("mousemove", "--window", self.window, 200, 20, "click", 3)
        self.wait_for_menu()
        xdotool("key", "Down", "Down", "Return")
        about = self.find_window(ABOUT_TITLE)
        xdotool("mousemove", "--window", about, 5, 5)
        xdotool("key", "Return")
        xdotool("mousemove", "--window", self.window, 3, 3)
        self.assert_running()
        self.assertFalse(self.window_exists(ABOUT_TITLE))
        # Alt+Space offers it too; its first entry closes the dialog like Escape.
        xdotool("key", "alt+space")
        self.wait_for_menu()
        xdotool("key", "Down", "Return")
        self.wait_end()
        self.assertFalse(os.path.exists(self.player_file))
        self.assertFalse(os.path.exists(self.record))

    def test_a_desktop_scale_grows_the_dialog_as_dialog_units_do(self):
        """Where the desktop states a scale (Xft.dpi in the X resources, or GDK_SCALE), the
        dialog, its fonts and its picture grow by it, whole or not, and the controls stand
        where dialog units put them; clicks and typing reach them there."""
        cases = [("", {}, 1.0), ("Xft.dpi: 192", {}, 2.0), ("Xft.dpi: 144", {}, 1.5),
                 ("", {"GDK_SCALE": "2"}, 2.0)]
        self.addCleanup(run_x, ["xrdb", "-remove"])
        ink = {}
        for resources, env, scale in cases:
            with self.subTest(resources=resources, env=env):
                self.fresh_folder()
                subprocess.run(["xrdb", "-display", DISPLAY, "-merge" if resources else "-remove"],
                               input=resources.encode(), check=True, timeout=10)
                window = self.start(extra_env=env)
                client = (pixels(250, True, scale), pixels(130, False, scale))
                x, y, w, h = self.geometry(window)
                self.assertEqual((w, h), client)
                self.assertLessEqual(abs(x - (1024 - w) // 2), 1)
                rects = controls(scale)
                self.assert_shows_the_dialog(xharness.screenshot(DISPLAY, window), client, rects)
                # Each field takes the click at its centre and the typing after it.
                self.click("name2", rects=rects)
                xdotool("type", "Bert")
                self.click("name1", rects=rects)
                xdotool("type", "Anna")
                # The label of the enabled start button is drawn in the grown font: its ink
                # is as many times as tall as the scale says.
                shot = xharness.screenshot(DISPLAY, window)
                bx, by, bw, bh = rects["start"]
                rows = [py for py in range(by + 3, by + bh - 3)
                        if any(max(shot.pixel(px, py)) < 90 for px in range(bx + 4, bx + bw - 4))]
                ink[scale] = rows[-1] - rows[0] + 1
                self.assertLessEqual(abs(ink[scale] - scale * ink[1.0]), 2, ink)
                self.click("start", rects=rects)
                self.wait_end()
                self.assertEqual(self.read(self.player_file), b"Anna\r\nBert")


    # Failures where the player looks, the launcher's stale files, its streams and signals.

    def text_bands(self, shot):
        """The lines of text in an error box, as (first row, last row, rightmost inked column):
        bands of rows with dark pixels right of the icon and above the OK button (the layer's
        12-pixel margins, 32-pixel icon and 23-pixel button)."""
        bands = []
        for y in range(shot.height - 12 - 23 - 12):
            inked = [x for x in range(12 + 32 + 12, shot.width - 12) if sum(shot.pixel(x, y)) < 200]
            if not inked:
                continue
            if bands and bands[-1][1] == y - 1:
                bands[-1] = (bands[-1][0], y, max(bands[-1][2], inked[-1]))
            else:
                bands.append((y, y, inked[-1]))
        return bands

    def text_lines(self, shot):
        return len(self.text_bands(shot))

    def test_the_error_box_shows_its_text_as_text_and_stays_on_the_screen(self):
        """A line with "@" shows whole (FLTK's labels read it as a symbol); a line of 4 KB is
        wrapped and cut to the screen, and the box with its OK button stays on it."""
        long_line = "Bild /home/anna@example/gfx/map.JPG fehlt, der Ordner /home/anna@example ist leer"
        cases = {"an @": long_line, "4 KB": "x" * 2000 + " " + "y" * 2095}
        for case, line in cases.items():
            with self.subTest(case=case):
                self.fresh_folder()
                game = os.path.join(self.folder, "data", "MOX.exe")
                with open(game, "w") as f:
                    f.write('#!/bin/sh\necho "%s" >&$MOX_START_PIPE\nexit 1\n' % line)
                self.start()
                self.type_names("Anna", "Bert")
                self.click("start")
                box = self.find_window("^Fehler$")
                x, y, w, h = self.geometry(box)
                self.assertTrue(0 <= x and x + w <= 1024 and 0 <= y and y + h <= 768, (x, y, w, h))
                bands = self.text_bands(xharness.screenshot(DISPLAY, box))
                if case == "an @":
                    # The heading, then the whole line, which is the longer one.
                    self.assertEqual(len(bands), 2, bands)
                    self.assertGreater(bands[1][2], bands[0][2] + 100, bands)
                else:
                    self.assertGreater(len(bands), 10, bands)
                xdotool("mousemove", "--window", box, 5, 5)
                xdotool("key", "Return")
                xdotool("mousemove", "--window", self.window, 3, 3)
                self.assert_running()

    def test_a_large_scale_grows_the_dialog_only_as_far_as_the_screen(self):
        """GDK_SCALE=2 on a 640 x 480 screen and 8 on 1280 x 1024: the dialog grows as far as it
        fits, as the game's window does, and "Verlassen" is there to be clicked."""
        global DISPLAY
        for screen, gdk_scale in (("640x480", 2), ("1280x1024", 8)):
            with self.subTest(screen=screen, GDK_SCALE=gdk_scale):
                width, height = map(int, screen.split("x"))
                server = xharness.Xvfb(screen + "x24")
                shown, DISPLAY = DISPLAY, server.start()
                try:
                    self.fresh_folder()
                    window = self.start(extra_env={"GDK_SCALE": str(gdk_scale)})
                    scale = min(gdk_scale, width / (250 * 1.5), height / (130 * 1.625))
                    x, y, w, h = self.geometry(window)
                    self.assertLessEqual(abs(w - pixels(250, True, scale)), 1, (w, scale))
                    self.assertLessEqual(abs(h - pixels(130, False, scale)), 1, (h, scale))
                    self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, (x, y, w, h))
                    self.click("quit", rects=controls(scale))
                    self.wait_end()
                finally:
                    self.tearDown()
                    DISPLAY = shown
                    server.stop()

    def real_game(self):
        """The real game in place of the stand-in."""
        game = os.path.join(self.folder, "data", "MOX.exe")
        os.remove(game)
        shutil.copy(os.path.join(os.path.dirname(LAUNCHER), "data", "MOX.exe"), game)

    def test_a_game_that_ends_before_its_window_is_reported_over_the_dialog(self):
        """The real game, ended before its window showed: the box over the dialog says why in
        the game's own line (which file, which picture, what SDL said); the dialog stays open
        with its names, and the game's line is on standard error as before."""
        def broken_picture():
            with open(os.path.join(self.folder, "gfx", "wuerfel.bmp"), "wb") as f:
                f.write(b"BM kaputt")

        cases = {
            "no track": (lambda: os.remove(os.path.join(self.folder, "data", "coords.dat")), {},
                         r"Keine Spielfelder in data/coords\.dat - das Spiel kann nicht starten"),
            "a broken picture": (broken_picture, {}, r"gfx/wuerfel\.bmp konnte nicht geladen werden: .+"),
            "SDL fails": (lambda: None, {"SDL_VIDEODRIVER": "keiner"},
                          r"SDL konnte nicht initialisiert werden: .+"),
        }
        for case, (make, env, line) in cases.items():
            with self.subTest(case=case):
                self.fresh_folder()
                self.real_game()
                make()
                self.start(extra_env=env)
                self.type_names("Anna", "Bert")
                # The names stay: a second click writes them and starts the game again.
                for _ in range(2):
                    os.path.lexists(self.player_file) and os.remove(self.player_file)
                    self.click("start")
                    self.confirm_error_box(lines=2)  # the heading and the game's line
                    self.assertEqual(self.read(self.player_file), b"Anna\r\nBert")
                xdotool("key", "Escape")
                self.process.wait(timeout=10)
                self.assertEqual(self.process.returncode, 1)
                errors = self.read(self.errors).decode("utf-8", errors="replace")
                self.assertEqual(len(re.findall("^%s$" % line, errors, re.M)), 2, errors)

    def test_a_player_file_that_cannot_be_written_names_its_cause(self):
        if os.geteuid() != 0:
            self.skipTest("a folder only root may change needs root to run the launcher as nobody")
        cases = {
            "a folder in its place": (False, lambda data: os.mkdir(os.path.join(data, "player.dat")),
                                      "an ihrer Stelle steht ein Ordner"),
            "a read-only data folder": (True, lambda data: os.chmod(data, 0o555), "keine Berechtigung"),
        }
        for case, (as_nobody, make, cause) in cases.items():
            with self.subTest(case=case):
                self.fresh_folder()
                make(os.path.join(self.folder, "data"))
                self.start(as_nobody=as_nobody)
                self.type_names("Anna", "Bert")
                self.click("start")
                self.confirm_error_box(lines=2)  # what failed, and why
                xdotool("key", "Escape")
                self.wait_end(errors=CANNOT_WRITE % cause)
                self.assertFalse(os.path.exists(self.record))

    def test_stale_temporary_files_of_killed_launchers_are_removed(self):
        """Only the launcher's own leftovers older than a minute go: no fresh one (a launcher
        writing now), no link (nor what it leads to), no folder, no other user's file, no
        other name."""
        data = os.path.join(self.folder, "data")
        outside = os.path.join(self.root, "outside.txt")
        with open(outside, "wb") as f:
            f.write(b"bleibt")

        def file(path):
            with open(path, "wb") as f:
                f.write(b"Alt\r\n")

        def foreign(path):
            file(path)
            os.chown(path, 65534, 65534)

        rows = [  # name, how it is made, older than a minute, removed
            ("player.dat.tmp.123.0", file, True, True),
            ("player.dat.tmp.4194304.17", file, True, True),
            ("player.dat.tmp.124.0", file, False, False),
            ("player.dat.tmp.125.0", lambda path: os.symlink(outside, path), True, False),
            ("player.dat.tmp.126.0", os.mkdir, True, False),
            ("player.dat.tmp.x.0", file, True, False),
            ("player.dat.tmp.128", file, True, False),
            ("player.dat.tmp.129.0.bak", file, True, False),
            ("player.dat.tmp..0", file, True, False),
            ("coords.dat.tmp.130.0", file, True, False),
        ]
        if os.geteuid() == 0:
            rows.append(("player.dat.tmp.127.0", foreign, True, False))
        long_ago = time.time() - 120
        # Old too: a link followed would lead to an old file of ours.
        os.utime(outside, (long_ago, long_ago))
        for name, make, old, _ in rows:
            path = os.path.join(data, name)
            make(path)
            if old:
                os.utime(path, (long_ago, long_ago), follow_symlinks=False)
        self.start()
        self.type_names("Anna", "Bert")
        self.click("start")
        self.wait_end()
        left = os.listdir(data)
        self.assertEqual([name for name, _, _, removed in rows if (name not in left) != removed], [])
        self.assertEqual(self.read(outside), b"bleibt")
        self.assertEqual(self.read(self.player_file), b"Anna\r\nBert")

    def test_closed_streams_a_gone_reader_and_a_size_limit_harm_nothing(self):
        """Started with standard input, output and error closed, the launcher hands the game
        /dev/null, not its X connection; a reader of standard error that went away, or a
        file-size limit, still gives the box with the cause instead of a killed launcher."""
        with self.subTest(case="closed streams"):
            self.start(prefix=["sh", "-c", 'exec "$0" <&- >&- 2>&-'])
            self.type_names("Anna", "Bert")
            self.click("start")
            self.wait_end()
            # (Its standard output is where the stand-in lists its descriptors.)
            with open(self.record + ".fds") as f:
                streams = {line.split()[-3]: line.split()[-1] for line in f if "->" in line}
            self.assertEqual([streams.get(fd) for fd in "02"], ["/dev/null"] * 2)
            # What the launcher ignores (SIGPIPE, SIGXFSZ), the game does not: its standard
            # signals start with default handling (glibc keeps the two above them ignored).
            ignored = int(self.read(self.record + ".signals").split()[1], 16)
            self.assertEqual(ignored & 0x7FFFFFFF, 0, hex(ignored))

        with self.subTest(case="a gone reader of standard error"):
            self.fresh_folder()
            os.mkdir(self.player_file)
            read_end, write_end = os.pipe()
            os.close(read_end)
            self.start(errors_to=write_end)
            os.close(write_end)
            self.type_names("Anna", "Bert")
            self.click("start")
            self.confirm_error_box()
            xdotool("key", "Escape")
            self.wait_end()

        with self.subTest(case="a file-size limit"):
            self.fresh_folder()
            with open(self.player_file, "wb") as f:
                f.write(b"Alt\r\nAlter")
            before = sorted(os.listdir(os.path.join(self.folder, "data")))
            self.start(prefix=["prlimit", "--fsize=6", "--"], errors_to=subprocess.DEVNULL)
            self.type_names("Annabella", "Bert")
            self.click("start")
            self.confirm_error_box()
            xdotool("key", "Escape")
            self.wait_end()
            self.assertEqual(self.read(self.player_file), b"Alt\r\nAlter")
            self.assertEqual(sorted(os.listdir(os.path.join(self.folder, "data"))), before)


def main():
    global LAUNCHER, BACKGROUND, DISPLAY
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__.split("\n\n")[-1] + "\n")
        return 2
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    BACKGROUND = os.path.abspath(sys.argv.pop(1))
    server = xharness.Xvfb()
    DISPLAY = server.start()
    try:
        subprocess.run(["setxkbmap", "-display", DISPLAY, "de"], check=True, timeout=10)
        program = unittest.main(exit=False)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
