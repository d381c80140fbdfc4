"""Runs the real game program in a private X server and a private copy of its folder, and
models what its window must show, so that tests can compare transcripts and pixels."""

import ctypes
import os
import queue
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from xharness import Failure, Picture, Xvfb, parse_ppm, read_picture, run  # noqa: E402,F401
import xharness  # noqa: E402
import picture_table  # noqa: E402

CAPTION = "MOX ~ Das Tolomax"
KEY_COLOUR = (0, 0, 50)

# Every wait is bounded; the sanitizer build runs the game several times slower, so the
# bounds are generous and a passing test never waits for them.
LINE_TIMEOUT = 30.0
SCREEN_TIMEOUT = 15.0

STARTUP_LINES = [
    "Log-Datei geladen",
    "Daten aus data/coords.dat erfolgreich eingelesen",
    "Daten aus data/coords-blau.dat erfolgreich eingelesen",
    "Daten aus data/coords-rot.dat erfolgreich eingelesen",
    "Daten aus data/player.dat erfolgreich eingelesen",
    "Initialisiere SDL...",
    "SDL wurde erfolgreich initialisiert",
    "Setze Bildschirmmodus...",
    "Bildschirmmodus erfolgreich gesetzt.",
    "Player 1 erstellt...",
    "Player 2 erstellt...",
    "map.JPG geladen",
    "wuerfelaugen.bmp geladen",
    "wuerfel.bmp geladen",
    "player1.bmp geladen",
    "player2.bmp geladen",
    "RotBlauFeld.bmp geladen",
    "wuerfelani.bmp geladen",
    "gewinner.bmp geladen",
    "Player 1 aufs Startfeld gesetzt",
    "Player 2 aufs Startfeld gesetzt",
    "Start",
]

SHUTDOWN_LINES = [
    "Speicher freigeben (map)",
    "Speicher freigeben (wuerfelaugen)",
    "Speicher freigeben (wuerfel)",
    "Speicher freigeben (player1)",
    "Speicher freigeben (player2)",
    "Speicher freigeben (RotBlauFeldFeld)",
    "Speicher freigeben (wuerfelani)",
    "Speicher freigeben (gewinner)",
    "Log-Datei geschlossen",
    "Programm wurde erfolgreich beendet!",
]

DIE_BUTTON = (680, 240)
NEW_GAME_BUTTON = (340, 460)
QUIT_BUTTON = (460, 460)
NEUTRAL_POINT = (20, 20)
OFF_BOARD = [(-100, -100), (-200, -200), (-300, -300)]

# Only read by the sanitizer build of the game.
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")

# Set by main() from the command line that CTest passes.
STAGE_DIR = None


# --- The game's data and pictures, and what a frame must show ------------------------------

def read_pairs(path):
    with open(path) as f:
        numbers = [int(token) for token in f.read().split()]
    return list(zip(numbers[0::2], numbers[1::2]))


class Art:
    """The staged folder's track, fields and pictures, read once per test process."""

    SHEETS = [os.path.basename(row.path) for row in picture_table.pictures()]
    _cache = {}

    def __init__(self, folder):
        self.track = read_pairs(os.path.join(folder, "data/coords.dat"))
        self.red = read_pairs(os.path.join(folder, "data/coords-rot.dat"))
        self.blue = read_pairs(os.path.join(folder, "data/coords-blau.dat"))
        self.pictures = {name: read_picture(os.path.join(folder, "gfx", name))
                         for name in self.SHEETS}

    def with_fields(self, track, red, blue):
        """The same pictures on another board."""
        other = object.__new__(Art)
        other.pictures = self.pictures
        other.track, other.red, other.blue = list(track), list(red), list(blue)
        return other

    @classmethod
    def of(cls, folder):
        if folder not in cls._cache:
            cls._cache[folder] = cls(folder)
        return cls._cache[folder]

    def point(self, field):
        return self.track[min(field, len(self.track) - 1)]

    def standing_point(self, field):
        """Where a piece ends its move: a winner, the only piece on field 18, stands on the
        track's last entry."""
        return self.track[-1] if field >= 18 else self.point(field)

    def winners(self, seed, games):
        """Who wins each of the first games when the game seeds its dice with seed: glibc's
        rand() after srand(seed), as the game draws them, played by these rules."""
        libc = ctypes.CDLL("libc.so.6")
        libc.srand(seed)
        found = []
        for _ in range(games):
            fields, player = [0, 0], 1
            while True:
                _, fields[player - 1] = self.move(player, fields[player - 1], libc.rand() % 6 + 1)
                if fields[player - 1] == 18:
                    found.append(player)
                    break
                player = 3 - player
        return found

    def seed_where(self, winners):
        """The first seed whose games are won by the players in winners, in that order."""
        return next(seed for seed in range(1, 10000) if self.winners(seed, len(winners)) == winners)

    def move(self, player, start, roll):
        """The lines a roll prints after "Es wurde eine N gewuerfelt", and the field it ends on."""
        lines = []
        field = start + roll
        if self.point(field) in self.red[:3]:
            lines.append(f"P{player} ist auf rotem Feld")
            field = max(field - 2, 0)
        if self.point(field) in self.blue[:2]:
            lines.append(f"P{player} ist auf blauem Feld")
            field += 2
        if field > 17:
            field = 18
            lines.append(f"Player {player} hat gewonnen")
        x, y = self.standing_point(field)
        lines.append(f"Player {player} auf {field}: {x}, {y}")
        return lines, field


class Frame:
    """The window's expected pixels: the board (decoded by another JPEG decoder, so compared
    with a tolerance) with sprite cells over it (compared exactly)."""

    def __init__(self, art):
        self.art = art
        board = art.pictures["map.JPG"]
        self.width, self.height = 800, 600
        self.data = bytearray(self.width * self.height * 3)
        self.exact = bytearray(self.width * self.height)
        width = min(board.width, self.width)
        for y in range(min(board.height, self.height)):
            start = y * self.width * 3
            self.data[start:start + width * 3] = board.row(y, 0, width)

    def blit(self, sheet, sx, sy, w, h, dx, dy, keyed=True):
        for row in range(h):
            y, srcy = dy + row, sy + row
            if not (0 <= y < self.height and 0 <= srcy < sheet.height):
                continue
            for col in range(w):
                x, srcx = dx + col, sx + col
                if not (0 <= x < self.width and 0 <= srcx < sheet.width):
                    continue
                colour = sheet.pixel(srcx, srcy)
                if keyed and colour == KEY_COLOUR:
                    continue
                i = y * self.width + x
                self.data[i * 3:i * 3 + 3] = bytes(colour)
                self.exact[i] = 1

    def cell(self, name, column, row_y, w, h, dx, dy):
        self.blit(self.art.pictures[name], column * w, row_y, w, h, dx, dy)

    def die_button(self, player):
        self.cell("wuerfel.bmp", player - 1, 0, 94, 88, 635, 198)

    def pips(self, face, player):
        self.cell("wuerfelaugen.bmp", face - 1, 0 if player == 1 else 100, 100, 100, 620, 340)

    def pieces(self, field1, letter1, field2, letter2):
        x, y = self.art.standing_point(field1)
        self.cell("player1.bmp", letter1, 0, 30, 30, x + 15, y + 40)
        x, y = self.art.standing_point(field2)
        self.cell("player2.bmp", letter2, 0, 30, 30, x + 55, y + 40)

    def landed_die(self, face, player):
        self.cell("wuerfelani.bmp", face - 1, 154 if player == 1 else 231, 75, 77, 590, 500)

    def banner(self, cell):
        self.cell("RotBlauFeld.bmp", cell, 0, 271, 192, 264, 204)

    def winner(self, player, letters):
        self.cell("gewinner.bmp", 0, 0, 499, 389, 150, 105)
        sheet = f"player{player}.bmp"
        for i, letter in enumerate(letters):
            self.cell(sheet, letter, 0, 30, 30, 400 + 30 * (i - len(letters) // 2), 300)

    def faults(self, shot, area=(0, 0, 800, 600), tolerance=12, limit=8):
        """Pixels of the screenshot inside area (x0, y0, x1, y1) that differ from the frame."""
        x0, y0, x1, y1 = area
        found = []
        for y in range(y0, y1):
            start = (y * self.width + x0) * 3
            if shot.row(y, x0, x1) == self.data[start:start + (x1 - x0) * 3]:
                continue
            for x in range(x0, x1):
                i = y * self.width + x
                want = tuple(self.data[i * 3:i * 3 + 3])
                got = shot.pixel(x, y)
                allowed = 0 if self.exact[i] else tolerance
                if max(abs(a - b) for a, b in zip(want, got)) > allowed:
                    found.append(f"({x},{y}) is {got}, should be {want}"
                                 f"{'' if self.exact[i] else ' (board)'}")
                    if len(found) >= limit:
                        return found
        return found


# --- The game program ----------------------------------------------------------------------

class Game:
    """One run of data/MOX.exe in its own copy of the staged folder."""

    def __init__(self, display, stage=None):
        self.display = display
        self.stage = stage or STAGE_DIR
        self.tmp, self.folder = xharness.copy_game_folder(self.stage, "mox-e2e-")
        # Beside the copy, so that the game can read it also when it runs as nobody.
        shutil.copy(LSAN_SUPPRESSIONS, self.tmp)
        self.process = None
        self.lines = []
        self.stderr = b""
        self._queue = queue.Queue()
        self._window = None

    # Files of the copy.
    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, content):
        with open(self.path(name), "wb") as f:
            f.write(content if isinstance(content, bytes) else content.encode("cp1252"))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def remove(self, name):
        if os.path.exists(self.path(name)):
            os.remove(self.path(name))

    # The process.
    def start(self, as_nobody=False, program="./data/MOX.exe", cwd=None, prefix=(),
              stdout=subprocess.PIPE, env=None, seed=None):
        """Starts program, by default from the game folder; cwd another working directory.
        prefix is a command that execs the program (prlimit, a shell that closes a
        descriptor); stdout another descriptor for its standard output, whose lines the test
        then reads itself; env more variables of its environment; seed the clock's time at
        start-up, which the game seeds its dice with."""
        # The scale of the desktop the tests run on must not reach the game unasked.
        inherited = {name: value for name, value in os.environ.items()
                     if name not in ("XAUTHORITY", "GDK_SCALE", "SDL12COMPAT_WINDOW_SCALING")}
        env = dict(inherited, SDL_VIDEODRIVER="x11", DISPLAY=self.display,
                   LSAN_OPTIONS=f"suppressions={self.tmp}/lsan.supp:print_suppressions=0",
                   **(env or {}))
        if seed is not None:
            clock = os.path.abspath(os.environ.get("MOX_FIXED_CLOCK", ""))
            if not os.path.isfile(clock):
                raise Failure("MOX_FIXED_CLOCK names no built clock library (CTest sets it)")
            env.update(LD_PRELOAD=clock, MOX_FIXED_TIME=str(seed))
            # The sanitizer's runtime refuses to come after a preloaded library unless told
            # that the order is fine; the clock library has no sanitizer of its own.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                         "verify_asan_link_order=0"]))
        command = list(prefix) + [program]
        if as_nobody:
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        self.process = subprocess.Popen(command, cwd=cwd or self.folder, env=env,
                                        stdin=subprocess.DEVNULL, stdout=stdout,
                                        stderr=subprocess.PIPE)
        pumps = (self._pump_stdout, self._pump_stderr) if self.process.stdout else (
            self._pump_stderr,)
        if not self.process.stdout:
            self._queue.put(None)
        self._threads = [threading.Thread(target=pump, daemon=True) for pump in pumps]
        for thread in self._threads:
            thread.start()
        return self

    def _pump_stdout(self):
        for raw in self.process.stdout:
            self._queue.put(raw.decode("cp1252").rstrip("\n"))
        self._queue.put(None)

    def _pump_stderr(self):
        self.stderr = self.process.stderr.read()

    def transcript(self):
        return "\n".join(self.lines)

    def _describe(self, what):
        return (f"{what}\n--- transcript so far ---\n{self.transcript()}\n"
                f"--- stderr ---\n{self.stderr.decode('cp1252', errors='replace')}")

    def next_line(self, timeout=LINE_TIMEOUT):
        try:
            line = self._queue.get(timeout=timeout)
        except queue.Empty:
            raise Failure(self._describe(f"no line within {timeout} s"))
        if line is None:
            self._queue.put(None)
            raise Failure(self._describe("standard output ended"))
        self.lines.append(line)
        return line

    def expect(self, lines, timeout=LINE_TIMEOUT):
        for want in lines:
            got = self.next_line(timeout)
            if got != want:
                raise Failure(self._describe(f"line {got!r}, expected {want!r}"))

    def read_until(self, predicate, timeout=LINE_TIMEOUT):
        """The lines up to and including the first that satisfies predicate."""
        taken = []
        while True:
            taken.append(self.next_line(timeout))
            if predicate(taken[-1]):
                return taken

    def rest_of_output(self, timeout=LINE_TIMEOUT):
        taken = []
        while True:
            try:
                line = self._queue.get(timeout=timeout)
            except queue.Empty:
                raise Failure(self._describe("standard output did not end"))
            if line is None:
                self._queue.put(None)
                return taken
            self.lines.append(line)
            taken.append(line)

    def wait(self, timeout=LINE_TIMEOUT):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(self._describe(f"game still running after {timeout} s"))
        for thread in self._threads:
            thread.join(timeout=10)
        return code

    def stop(self):
        if self.process:
            if self.process.poll() is None:
                self.process.send_signal(signal.SIGKILL)
            self.wait()
            for stream in (self.process.stdout, self.process.stderr):
                if stream:
                    stream.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # The window.
    def window(self, timeout=LINE_TIMEOUT):
        if self._window is None:
            try:
                self._window = str(xharness.find_window(self.display, self.process.pid,
                                                        f"^{CAPTION}$", timeout))
            except Failure:
                raise Failure(self._describe("game window not found"))
        return self._window

    def xdotool(self, *args):
        xharness.xdotool(self.display, *args)

    def click(self, point, button=1, times=1):
        clicks = []
        for _ in range(times):
            clicks += ["click", str(button)]
        self.xdotool("mousemove", "--window", self.window(), str(point[0]), str(point[1]),
                     *clicks)

    def input(self, point, *actions):
        """Moves the pointer to point in the window, then sends the xdotool actions ("click",
        "1", "key", "Escape", ...) in one call, so that they arrive together."""
        self.xdotool("mousemove", "--window", self.window(), str(point[0]), str(point[1]),
                     *actions)

    def key(self, name):
        # Without a window manager the focus follows the pointer.
        self.xdotool("mousemove", "--window", self.window(), *map(str, NEUTRAL_POINT),
                     "key", name)

    def close_request(self):
        xharness.close_request(self.display, self.window())

    def screenshot(self):
        return xharness.screenshot(self.display, self.window())

    def wait_for_screen(self, frame, area=(0, 0, 800, 600), timeout=SCREEN_TIMEOUT):
        """Screenshots until the window shows the frame within area; the game redraws every
        pass, so the first shot may predate the state the transcript reported."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot()
            faults = frame.faults(shot, area)
            if not faults:
                return shot
            if time.monotonic() > deadline:
                raise Failure(self._describe("window differs from the expected frame:\n  "
                                             + "\n  ".join(faults)))
            time.sleep(0.1)


def start_from_dialog(driver, dialog, name1, name2):
    """Types two names into the launcher's dialog and presses "Spiel starten" as a player does:
    the first name field has the focus, Tab leads to the second and on to the button, and Enter
    clicks a focused button. driver is anything with an xdotool method on the dialog's display.
    The focus is set first: SDL 2 takes it for its window, and without a window manager nobody
    gives it back when that window is gone (after a game on sdl12-compat it is None)."""
    driver.xdotool("windowfocus", "--sync", dialog)
    driver.xdotool("mousemove", "--window", dialog, "150", "30",
                   "type", "--delay", "30", name1)
    driver.xdotool("key", "Tab", "type", "--delay", "30", name2)
    driver.xdotool("key", "Tab", "Return")


def read_only_as_nobody(name):
    """A prepare step: root may open a read-only file for update, so the game runs as nobody
    and name belongs to root, 0444; a reader's failure line then also proves that the rights
    were really dropped."""
    def prepare(game):
        subprocess.run(["chown", "-R", "nobody:nogroup", game.tmp], check=True)
        os.chown(game.path(name), 0, 0)
        os.chmod(game.path(name), 0o444)
    return prepare


class GameTest(unittest.TestCase):
    """One X server per test class, one fresh game folder per game."""

    SCREEN = "1024x768x24"

    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb(cls.SCREEN)
        cls.display = cls.xvfb.start()
        cls.art = Art.of(STAGE_DIR)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def game(self, players=b"Anna\r\nBert"):
        """A game folder with the given player file (None: none); not started yet."""
        game = Game(self.display)
        self.addCleanup(game.stop)
        if players is not None:
            game.write("data/player.dat", players)
        return game

    def started(self, players=b"Anna\r\nBert", seed=None):
        game = self.game(players).start(seed=seed)
        game.expect(STARTUP_LINES)
        game.window()
        return game

    def started_on_board(self, track=None, red=None, blue=None):
        """A started game on another board: the points given replace the staged track, red
        or blue fields, and the model of the rules follows them."""
        self.art = self.art.with_fields(track or self.art.track,
                                        self.art.red if red is None else red,
                                        self.art.blue if blue is None else blue)
        game = self.game()
        for name, points in (("coords.dat", track), ("coords-rot.dat", red),
                             ("coords-blau.dat", blue)):
            if points is not None:
                game.write("data/" + name, "".join(f"{x} {y}\n" for x, y in points))
        game.start()
        game.expect(STARTUP_LINES)
        game.window()
        return game

    def started_without_marked_fields(self):
        """A game whose red and blue fields lie off the track, so that no field effect can
        drop events in place of the roll."""
        return self.started_on_board(red=OFF_BOARD, blue=OFF_BOARD)

    def roll(self, game, player, fields):
        """Clicks the die and checks the roll's transcript against the rules; returns the
        die value and updates fields (the two pieces' fields, indexed by player - 1)."""
        value = self.begin_roll(game)
        self.finish_roll(game, player, fields, value)
        return value

    def begin_roll(self, game):
        game.click(DIE_BUTTON)
        game.expect(["wuerfeln..."])
        result = game.next_line()
        prefix, suffix = "Es wurde eine ", " gewuerfelt"
        self.assertTrue(result.startswith(prefix) and result.endswith(suffix), result)
        value = int(result[len(prefix):-len(suffix)])
        self.assertIn(value, range(1, 7))
        return value

    def finish_roll(self, game, player, fields, value, seen=()):
        """Reads the rest of the roll; seen are the lines already read after the value."""
        want, field = self.art.move(player, fields[player - 1], value)
        got = list(seen) + game.read_until(
            lambda line: line.startswith("Player ") and " auf " in line)
        self.assertEqual(got, want, game.transcript())
        fields[player - 1] = field

    def play_until_won(self, game, max_rolls=80):
        """Rolls, the players taking turns from player 1, until one wins; returns the winner,
        the pieces' fields and the winning die value."""
        fields = [0, 0]
        for count in range(max_rolls):
            player = count % 2 + 1
            value = self.roll(game, player, fields)
            if game.lines[-2] == f"Player {player} hat gewonnen":
                return player, fields, value
        self.fail(f"nobody won in {max_rolls} rolls")

    def board_frame(self, fields=(0, 0), next_mover=1, die=None, letters=(0, 1)):
        """The frame of a pass; die is (value, player who rolled it) once a game has a roll."""
        frame = Frame(self.art)
        frame.die_button(next_mover)
        if die:
            frame.pips(*die)
        frame.pieces(fields[0], letters[0], fields[1], letters[1])
        if die:
            frame.landed_die(*die)
        return frame

    def assert_exit(self, game, code):
        self.assertEqual(game.wait(), code, game.stderr.decode("cp1252", errors="replace"))

    def quit_with_escape(self, game):
        game.key("Escape")
        game.expect(SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        self.assert_exit(game, 0)


def main():
    global STAGE_DIR
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} STAGED_GAME_FOLDER [unittest args]")
    STAGE_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
