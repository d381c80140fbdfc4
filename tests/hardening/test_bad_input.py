"""The real game on bad input, one table: every case must end with the game's own answer (the
expected transcript, its clear error and exit code) in good time, never a crash or a hang, and
must leave every file as it was, data/log.txt only appended to."""

import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import mox_e2e as e2e  # noqa: E402

EARLIER_LOG = b"Zeile von frueher\n"
START = e2e.STARTUP_LINES
REFUSAL = "Keine Spielfelder in data/coords.dat - das Spiel kann nicht starten\n"
LOST_LOG = "Log-Datei data/log.txt kann nicht beschrieben werden: {}\n"
UNCHANGED = "unchanged"
DATA_FILES = ["data/coords.dat", "data/coords-rot.dat", "data/coords-blau.dat",
              "data/player.dat"]


def replaced(lines, old, new):
    return [new if line == old else line for line in lines]


def not_found(name):
    return f"Datei {name} konnte nicht gefunden werden"


def faulty(name, fault):
    return f"Datei {name} ist fehlerhaft: {fault}"


def read_failure(name, console):
    """Start-up lines with the reader of name answering console instead of its success."""
    return replaced(START, f"Daten aus {name} erfolgreich eingelesen", console)


def writing(name, content):
    return lambda game: game.write(name, content)


def removing(*names):
    def prepare(game):
        for name in names:
            path = game.path(name)
            shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
    return prepare


def truncating(name, size):
    return lambda game: game.write(name, game.read(name)[:size])


def both(*steps):
    def prepare(game):
        for step in steps:
            step(game)
    return prepare


# The largest data file the game reads.
LIMIT = 1 << 20

# Time bounds, stretched for the sanitizer build's slowness. The readers answer within a second
# of the start whatever the file (a reader that waited on a FIFO or read /dev/zero until memory
# ran out never would); the whole start-up up to the window, or to the exit, gets a generous
# bound; the game ends within two seconds of a stop signal.
SLOWNESS = 2.0 if os.environ.get("MOX_SANITIZED") else 1.0
READ_SECONDS = 1.0 * SLOWNESS
START_SECONDS = 10.0 * SLOWNESS
STOP_SECONDS = 2.0 * SLOWNESS
# The lines up to the last reader's.
READER_LINES = 5


def too_large(name):
    return f"Datei {name} ist groesser als {LIMIT} Bytes"


def not_regular(name):
    return f"Datei {name} ist keine gewoehnliche Datei"


def pairs_of_size(size):
    """A valid coordinate text of exactly size bytes, eight bytes a field."""
    assert size % 8 == 0
    return b"100 200\n" * (size // 8)


def fifo(name):
    return lambda game: (os.remove(game.path(name)) if os.path.lexists(game.path(name))
                         else None, os.mkfifo(game.path(name)))


def directory(name):
    def prepare(game):
        if os.path.lexists(game.path(name)):
            os.remove(game.path(name))
        os.mkdir(game.path(name))
        # Something inside, so that it is no empty folder that happens to work.
        with open(os.path.join(game.path(name), "inhalt"), "wb") as f:
            f.write(b"1 2\n")
    return prepare


def link_to(name, target):
    def prepare(game):
        if os.path.lexists(game.path(name)):
            os.remove(game.path(name))
        os.symlink(target, game.path(name))
    return prepare


def large(size, tail):
    """What describe() gives for a large file of that size ending in tail."""
    return ("large", size, tail)


def sparse(name, size):
    def prepare(game):
        with open(game.path(name), "ab") as f:
            f.truncate(size)
    return prepare


def track_then(tail):
    return lambda game: game.write("data/coords.dat", game.read("data/coords.dat") + tail)


def picture_lost(path, loaded_before):
    """A picture that cannot be loaded: the lines up to the picture before it, then the end."""
    return dict(lines=START[:START.index(loaded_before) + 1], code=1,
                stderr_prefix=f"{path} konnte nicht geladen werden: ",
                log=[f"Datei {path} konnte nicht geladen werden"])


# Each case: prepare (changes to the game's folder), the standard output it must print, the
# exit code (0: it started and ended by Escape), the lines data/log.txt gains, and for
# refusals the start of standard error. as_nobody runs the game as user nobody.
CASES = {
    # Coordinate files.
    "track missing": dict(
        prepare=removing("data/coords.dat"),
        lines=read_failure("data/coords.dat", not_found("data/coords.dat") + "!")[:5], code=1,
        stderr=REFUSAL,
        log=[not_found("data/coords.dat"), "Datei data/coords.dat enthaelt keine Spielfelder"]),
    "track empty": dict(
        prepare=writing("data/coords.dat", b""), lines=START[:5], code=1, stderr=REFUSAL,
        log=["Datei data/coords.dat enthaelt keine Spielfelder"]),
    "track read-only": dict(
        prepare=e2e.read_only_as_nobody("data/coords.dat"), as_nobody=True,
        lines=read_failure("data/coords.dat", not_found("data/coords.dat") + "!")[:5], code=1,
        stderr="Datei data/coords.dat kann nicht geoeffnet werden: Permission denied\n" + REFUSAL,
        log=[not_found("data/coords.dat"), "Datei data/coords.dat enthaelt keine Spielfelder"]),
    "track with a stray word after its fields": dict(
        prepare=track_then(b"zwanzig 30\n"),
        lines=read_failure("data/coords.dat",
                           faulty("data/coords.dat", "Zeile 20 enthaelt keine ganze Zahl!")),
        code=0, log=[faulty("data/coords.dat", "Zeile 20 enthaelt keine ganze Zahl")]),
    "red fields with an x but no y": dict(
        prepare=writing("data/coords-rot.dat", b"10 20\n30 40\n50\n"),
        lines=read_failure("data/coords-rot.dat", faulty(
            "data/coords-rot.dat", "Zeile 3 hat eine x-Koordinate ohne y!")),
        code=0, log=[faulty("data/coords-rot.dat", "Zeile 3 hat eine x-Koordinate ohne y")]),
    "blue fields out of range and with a NUL byte": dict(
        prepare=writing("data/coords-blau.dat", b"1 2\n99999999999 4\0\n"),
        lines=read_failure("data/coords-blau.dat", faulty(
            "data/coords-blau.dat", "Zeile 2 enthaelt keine ganze Zahl!")),
        code=0, log=[faulty("data/coords-blau.dat", "Zeile 2 enthaelt keine ganze Zahl")]),
    "blue fields missing": dict(
        prepare=removing("data/coords-blau.dat"),
        lines=read_failure("data/coords-blau.dat", not_found("data/coords-blau.dat") + "!"),
        code=0, log=[not_found("data/coords-blau.dat")]),
    "track file at the size limit": dict(
        prepare=writing("data/coords.dat", pairs_of_size(LIMIT)), lines=START, code=0, log=[]),
    "track file just over the size limit": dict(
        prepare=writing("data/coords.dat", pairs_of_size(LIMIT) + b" "),
        lines=read_failure("data/coords.dat", too_large("data/coords.dat") + "!")[:5], code=1,
        stderr=REFUSAL,
        log=[too_large("data/coords.dat"), "Datei data/coords.dat enthaelt keine Spielfelder"]),
    # The player file.
    "player file of junk bytes": dict(
        prepare=writing("data/player.dat", bytes(range(256)) * 3),
        lines=START, code=0, log=[]),
    "player file with CR but no LF": dict(
        prepare=writing("data/player.dat", b"Anna\rBert\r"),
        lines=read_failure("data/player.dat", not_found("data/player.dat") + "!"),
        code=0, log=[not_found("data/player.dat")]),
    "player names of 100 kB each": dict(
        prepare=writing("data/player.dat", b"\xc4" * 100_000 + b"\r\n" + b"z" * 100_000),
        lines=START, code=0, log=[]),
    "player file of one line": dict(
        prepare=writing("data/player.dat", b"Anna\r\n"),
        lines=read_failure("data/player.dat", not_found("data/player.dat") + "!"),
        code=0, log=[not_found("data/player.dat")]),
    # Pictures and folders.
    "gfx folder missing": dict(
        prepare=removing("gfx"), **picture_lost("gfx/map.JPG", "Player 2 erstellt...")),
    "board picture that is no JPEG": dict(
        prepare=writing("gfx/map.JPG", b"\xff\xd8\xff\xe0 kein JPEG, nur Text\n" * 40),
        **picture_lost("gfx/map.JPG", "Player 2 erstellt...")),
    "sheet cut off in its pixels": dict(
        prepare=truncating("gfx/player1.bmp", 20_000),
        **picture_lost("gfx/player1.bmp", "wuerfel.bmp geladen")),
    "sheet cut off in its header": dict(
        prepare=truncating("gfx/gewinner.bmp", 30),
        **picture_lost("gfx/gewinner.bmp", "wuerfelani.bmp geladen")),
    # The program itself lives in data/; from a sibling folder it plays in the same game folder.
    "data folder missing": dict(
        prepare=lambda game: (os.mkdir(game.path("bin")),
                              shutil.move(game.path("data/MOX.exe"), game.path("bin")),
                              shutil.rmtree(game.path("data"))),
        program=lambda game: game.path("bin/MOX.exe"),
        lines=["Log-Datei geladen"] + [not_found(name) + "!" for name in DATA_FILES[:1] +
                                       ["data/coords-blau.dat", "data/coords-rot.dat",
                                        "data/player.dat"]],
        code=1, stderr=LOST_LOG.format("No such file or directory") + REFUSAL, log=None),
    # Over the file-size limit (prlimit --fsize) a write raises SIGXFSZ, which would end the
    # game; it must fail like a full disk instead, told once for both lost lines.
    "log at the file-size limit": dict(
        prepare=removing("data/coords-rot.dat", "data/coords-blau.dat"),
        prefix=["prlimit", f"--fsize={len(EARLIER_LOG)}", "--"],
        lines=replaced(read_failure("data/coords-rot.dat", not_found("data/coords-rot.dat") + "!"),
                       "Daten aus data/coords-blau.dat erfolgreich eingelesen",
                       not_found("data/coords-blau.dat") + "!"),
        code=0, stderr=LOST_LOG.format("File too large"), log=UNCHANGED),
    "log that nobody may write": dict(
        prepare=both(removing("data/coords-rot.dat"), e2e.read_only_as_nobody("data/log.txt")),
        as_nobody=True,
        lines=read_failure("data/coords-rot.dat", not_found("data/coords-rot.dat") + "!"),
        code=0, stderr=LOST_LOG.format("Permission denied"), log=[]),
}


def special_file_cases():
    """Each data file as a FIFO, a folder, /dev/zero and a sparse 4 GiB file: each is refused at
    once with its own line. Without a track the game cannot start; the others it can."""
    kinds = {
        "a FIFO": (fifo, not_regular),
        "a folder": (directory, not_regular),
        "a link to /dev/zero": (lambda name: link_to(name, "/dev/zero"), not_regular),
        "a sparse 4 GiB file": (lambda name: sparse(name, 4 << 30), too_large),
    }
    cases = {}
    for name in DATA_FILES:
        for kind, (make, line) in kinds.items():
            console = line(name) + "!"
            if name == "data/coords.dat":
                case = dict(lines=read_failure(name, console)[:5], code=1, stderr=REFUSAL,
                            log=[line(name), "Datei data/coords.dat enthaelt keine Spielfelder"])
            else:
                case = dict(lines=read_failure(name, console), code=0, log=[line(name)])
            cases[f"{name} as {kind}"] = dict(prepare=make(name), **case)
    return cases


def special_log_cases():
    """data/log.txt as a FIFO (with and without a reader), a folder, /dev/zero and a sparse
    4 GiB file, while the red fields are missing: the game never waits on the log, writes only
    to a regular file, and says once on standard error that the line was lost."""
    prepare_red = removing("data/coords-rot.dat")
    lines = read_failure("data/coords-rot.dat", not_found("data/coords-rot.dat") + "!")
    red_line = not_found("data/coords-rot.dat") + "\n"
    lost = LOST_LOG.format("keine gewoehnliche Datei")
    return {
        "log as a FIFO without a reader": dict(
            prepare=both(prepare_red, fifo("data/log.txt")), lines=lines, code=0,
            stderr=lost, log=UNCHANGED),
        "log as a FIFO with a reader": dict(
            prepare=both(prepare_red, fifo("data/log.txt")), fifo_reader="data/log.txt",
            lines=lines, code=0, stderr=lost, log=UNCHANGED),
        "log as a folder": dict(
            prepare=both(prepare_red, directory("data/log.txt")), lines=lines, code=0,
            stderr=LOST_LOG.format("Is a directory"), log=UNCHANGED),
        "log as a link to /dev/zero": dict(
            prepare=both(prepare_red, link_to("data/log.txt", "/dev/zero")), lines=lines,
            code=0, stderr=lost, log=UNCHANGED),
        "log as a sparse 4 GiB file": dict(
            prepare=both(prepare_red, sparse("data/log.txt", 4 << 30)), lines=lines, code=0,
            log=large((4 << 30) + len(red_line), red_line.encode())),
    }


def special_picture_cases():
    """A picture as a FIFO or /dev/zero fails its load at once, like a missing one."""
    return {
        f"gfx/wuerfel.bmp as {kind}": dict(
            prepare=make("gfx/wuerfel.bmp"), lines=START[:START.index("wuerfelaugen.bmp geladen") + 1],
            code=1, stderr="gfx/wuerfel.bmp konnte nicht geladen werden: keine gewoehnliche Datei\n",
            log=["Datei gfx/wuerfel.bmp konnte nicht geladen werden"])
        for kind, make in [("a FIFO", fifo), ("a link to /dev/zero",
                                               lambda name: link_to(name, "/dev/zero"))]
    }


CASES.update(special_file_cases())
CASES.update(special_log_cases())
CASES.update(special_picture_cases())


SDL12_COMPAT = "/usr/lib/x86_64-linux-gnu/sdl12-compat"
OFF_BOARD = [(-100, -100), (-200, -200), (-300, -300)]

# Each case: the signal, the moment it is sent (after which marker line, and how much later),
# and whether the game runs on sdl12-compat (SDL 2 underneath) instead of SDL 1.2. A roll and a
# flash drop every window event, so only the signal itself can end the game there.
STOP_CASES = {
    "SIGTERM at start-up": (signal.SIGTERM, "Log-Datei geladen", 0.0, False),
    "SIGTERM while idle": (signal.SIGTERM, "Start", 0.0, False),
    "SIGTERM during a roll": (signal.SIGTERM, "wuerfeln...", 0.0, False),
    "SIGTERM during a flash": (signal.SIGTERM, "P1 ist auf rotem Feld", 0.0, False),
    "SIGTERM in the pause before the move": (signal.SIGTERM, "P1 ist auf rotem Feld", 1.4,
                                             False),
    "SIGINT during a roll": (signal.SIGINT, "wuerfeln...", 0.0, False),
    "SIGHUP during a flash": (signal.SIGHUP, "P1 ist auf rotem Feld", 0.0, False),
    "SIGTERM during a roll on sdl12-compat": (signal.SIGTERM, "wuerfeln...", 0.0, True),
    "SIGINT during a flash on sdl12-compat": (signal.SIGINT, "P1 ist auf rotem Feld", 0.0, True),
}


# Ways the console may go astray. In each the game plays on (a roll, then a stop signal ends
# it with exit code 0) and nothing lands in its log; reader_leaves: the reader of standard
# output goes away after the first line, as `MOX.exe | head -1` does; prefix: a shell that
# closes descriptors before it starts the game, as some desktops start programs.
CONSOLE_CASES = {
    "a console whose reader leaves after the first line": dict(reader_leaves=True),
    "standard output closed": dict(prefix=["sh", "-c", 'exec "$0" >&-']),
    "standard input, output and error closed": dict(prefix=["sh", "-c", 'exec "$0" <&- >&- 2>&-']),
}


def pairs(points):
    return "".join(f"{x} {y}\n" for x, y in points).encode()


class BadInput(e2e.GameTest):

    def test_bad_input(self):
        for name, case in CASES.items():
            with self.subTest(name):
                self.check(case)

    def test_stop_signals(self):
        # A board whose 19 fields share one red point, so that every roll flashes.
        point = self.art.track[0]
        track, red = [point] * 19, [point] + OFF_BOARD
        art = self.art.with_fields(track, red, OFF_BOARD)
        for name, (signum, marker, delay, compat) in STOP_CASES.items():
            with self.subTest(name):
                game = self.game()
                game.write("data/log.txt", EARLIER_LOG)
                game.write("data/coords.dat", pairs(track))
                game.write("data/coords-rot.dat", pairs(red))
                game.write("data/coords-blau.dat", pairs(OFF_BOARD))
                before = self.files(game)
                with library_path(SDL12_COMPAT if compat else None):
                    game.start()
                lines = START[:START.index(marker) + 1] if marker in START else START
                game.expect(lines)
                if marker not in START:
                    game.window()
                    game.click(e2e.DIE_BUTTON)
                    game.expect(["wuerfeln..."])
                    if compat:
                        self.assertIn("libSDL2", maps_of(game.process.pid))
                    if marker != "wuerfeln...":
                        game.read_until(lambda line: line.startswith("Es wurde eine "))
                        game.expect([marker])
                time.sleep(delay)
                game.process.send_signal(signum)
                sent = time.monotonic()
                self.assertEqual(game.wait(), 0, game.stderr)
                elapsed = time.monotonic() - sent
                self.assertLess(elapsed, STOP_SECONDS)
                rest = game.rest_of_output()
                if marker in START:
                    self.assertEqual(rest, START[len(lines):] + e2e.SHUTDOWN_LINES)
                else:
                    # The roll runs to its end without its pauses; then the game ends.
                    self.assertEqual(rest[-len(e2e.SHUTDOWN_LINES):], e2e.SHUTDOWN_LINES)
                    value = int(next(line for line in game.lines
                                     if line.startswith("Es wurde eine ")).split()[3])
                    want, _ = art.move(1, 0, value)
                    self.assertEqual(game.lines[-len(e2e.SHUTDOWN_LINES) - len(want):
                                                -len(e2e.SHUTDOWN_LINES)], want)
                self.assertEqual(game.stderr, b"")
                self.assertEqual(self.files(game), before)

    def test_lost_console(self):
        for name, case in CONSOLE_CASES.items():
            with self.subTest(name):
                game = self.game()
                game.write("data/log.txt", EARLIER_LOG)
                before = self.files(game)
                if case.get("reader_leaves"):
                    read_end, write_end = os.pipe()
                    game.start(stdout=write_end)
                    os.close(write_end)
                    with os.fdopen(read_end, "rb") as console:
                        self.assertTrue(select.select([console], [], [], e2e.LINE_TIMEOUT)[0])
                        self.assertEqual(console.readline(), b"Log-Datei geladen\n")
                else:
                    game.start(prefix=case["prefix"])
                game.window()
                game.click(e2e.DIE_BUTTON)
                # Well into the roll, whose lines go nowhere.
                time.sleep(0.5 * SLOWNESS)
                game.process.send_signal(signal.SIGTERM)
                self.assertEqual(game.wait(), 0, game.stderr)
                self.assertEqual(game.stderr, b"")
                self.assertEqual(game.read("data/log.txt"), EARLIER_LOG)
                self.assertEqual(self.files(game), before)

    def test_log_on_a_full_filesystem(self):
        """A log on a filesystem with room for a few bytes: the line is taken back whole and
        reported once; with room again, the next run's line follows the earlier ones cleanly."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small filesystem needs root")
        game = self.game()
        disk = os.path.join(game.tmp, "disk")
        os.mkdir(disk)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", disk], check=True)
        self.addCleanup(subprocess.run, ["umount", disk], check=True)
        # One page holds the earlier lines with 10 bytes to spare, the filler takes the other.
        earlier = EARLIER_LOG * 227
        with open(os.path.join(disk, "log.txt"), "wb") as f:
            f.write(earlier)
        with open(os.path.join(disk, "filler"), "wb") as f:
            f.write(b"x" * 4096)
        link_to("data/log.txt", os.path.join(disk, "log.txt"))(game)
        os.remove(game.path("data/coords-rot.dat"))
        line = not_found("data/coords-rot.dat")
        lines = read_failure("data/coords-rot.dat", line + "!")

        game.start()
        game.expect(lines)
        game.window()
        self.quit_with_escape(game)
        self.assertEqual(game.stderr.decode(),
                         LOST_LOG.format("kein Platz fuer die ganze Zeile"))
        with open(os.path.join(disk, "log.txt"), "rb") as f:
            self.assertEqual(f.read(), earlier)

        os.remove(os.path.join(disk, "filler"))
        again = e2e.Game(self.display)
        self.addCleanup(again.stop)
        shutil.rmtree(again.folder)
        again.folder = game.folder
        again.start()
        again.expect(lines)
        again.window()
        self.quit_with_escape(again)
        self.assertEqual(again.stderr, b"")
        with open(os.path.join(disk, "log.txt"), "rb") as f:
            self.assertEqual(f.read(), earlier + line.encode() + b"\n")

    def check(self, case):
        game = self.game()
        game.write("data/log.txt", EARLIER_LOG)
        case["prepare"](game)
        before = self.files(game)
        if "program" in case:
            self.run_outside(game, case)
        else:
            self.run_in_window(game, case)
        self.check_files(case, before, self.files(game))

    def run_in_window(self, game, case):
        reader = FifoReader(game.path(case["fifo_reader"])) if "fifo_reader" in case else None
        started = time.monotonic()
        game.start(as_nobody=case.get("as_nobody", False), prefix=case.get("prefix", ()))
        game.expect(case["lines"][:READER_LINES])
        self.assertLess(time.monotonic() - started, READ_SECONDS)
        game.expect(case["lines"][READER_LINES:])
        if case["code"] == 0:
            self.assertLess(time.monotonic() - started, START_SECONDS)
            game.window()
            self.assertLess(peak_memory_mib(game.process.pid), PEAK_MIB)
            self.quit_with_escape(game)
            self.assertEqual(game.stderr.decode("cp1252"), case.get("stderr", ""))
            if reader:
                self.assertEqual(reader.take(), b"", "the game wrote into the FIFO")
        else:
            self.assertEqual(game.rest_of_output(), [])
            self.assertEqual(game.wait(), 1)
            self.assertLess(time.monotonic() - started, START_SECONDS)
            stderr = game.stderr.decode("cp1252")
            if "stderr" in case:
                self.assertEqual(stderr, case["stderr"])
            else:
                self.assertTrue(stderr.startswith(case["stderr_prefix"]), stderr)
                self.assertEqual(stderr.count("\n"), 1, stderr)
                self.assertTrue(stderr.endswith("\n"), stderr)

    def check_files(self, case, before, after):
        log_before = before.pop("data/log.txt", None)
        log_after = after.pop("data/log.txt", None)
        want = case["log"]
        if want is None:
            self.assertIsNone(log_after)
        elif want == UNCHANGED:
            self.assertEqual(log_after, log_before)
        elif isinstance(want, tuple):
            kind, size, tail = want
            self.assertEqual(log_after[:2], (kind, size))
            self.assertTrue(log_after[2].endswith(tail), log_after)
        else:
            self.assertEqual(log_after, log_before + "".join(line + "\n" for line in want).encode())
        self.assertEqual(sorted(after), sorted(before), "files came or went")
        for name, content in before.items():
            self.assertTrue(after[name] == content, f"{name} changed")

    def run_outside(self, game, case):
        """Runs a program that exits at start-up, and checks its standard output."""
        env = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=self.display)
        result = subprocess.run([case["program"](game)], cwd=game.folder, env=env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=e2e.LINE_TIMEOUT)
        self.assertEqual(result.stdout.decode("cp1252").splitlines(), case["lines"])
        self.assertEqual(result.returncode, case["code"])
        self.assertEqual(result.stderr.decode("cp1252"), case["stderr"])

    @staticmethod
    def files(game):
        """Every entry of the game's folder but the program, by its path inside the folder:
        the content of a small regular file, a description of anything else."""
        found = {}
        for folder, dirs, names in os.walk(game.folder):
            for name in names + dirs:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, game.folder)
                if relative != "data/MOX.exe":
                    found[relative] = describe(path)
        return found


def describe(path):
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return f"link to {os.readlink(path)}"
    if not stat.S_ISREG(info.st_mode):
        return f"kind {stat.S_IFMT(info.st_mode):o}"
    with open(path, "rb") as f:
        if info.st_size > 16 << 20:
            f.seek(info.st_size - 64)
            return ("large", info.st_size, f.read())
        return f.read()


class library_path:
    """Runs the games started within it on the given library folder (None: the system's).
    SDL 2 and the D-Bus connection it opens keep blocks to the end of the process, which the
    sanitizer build would report as leaks; the game's own memory is checked on SDL 1.2."""

    NAMES = ("LD_LIBRARY_PATH", "ASAN_OPTIONS")

    def __init__(self, folder):
        self.folder = folder

    def __enter__(self):
        self.saved = {name: os.environ.get(name) for name in self.NAMES}
        if self.folder:
            os.environ["LD_LIBRARY_PATH"] = self.folder
            os.environ["ASAN_OPTIONS"] = "detect_leaks=0"

    def __exit__(self, *exc):
        for name, value in self.saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def maps_of(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return maps.read()


class FifoReader:
    """The reading end of a FIFO, held open so that a writer's open would succeed."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)

    def take(self):
        try:
            return os.read(self.fd, 4096)
        except BlockingIOError:
            return b""
        finally:
            os.close(self.fd)


# Far above what the game needs (about 30 MiB plain, more under the sanitizers), far below
# what reading /dev/zero or a large file whole would take.
PEAK_MIB = 256


def peak_memory_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} STAGED_GAME_FOLDER [unittest args]")
    e2e.STAGE_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
