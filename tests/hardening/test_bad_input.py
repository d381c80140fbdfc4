"""The real game on bad input, one table: every case must end with the game's own answer (the
expected transcript, its clear error and exit code) in good time, never a crash or a hang, and
must leave every file as it was, data/log.txt only appended to."""

import os
import shutil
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


def read_only_for_nobody(name):
    """Root may write any file, so the game runs as nobody and name belongs to root, 0444."""
    def prepare(game):
        subprocess.run(["chown", "-R", "nobody:nogroup", game.tmp], check=True)
        os.chown(game.path(name), 0, 0)
        os.chmod(game.path(name), 0o444)
    return prepare


def both(*steps):
    def prepare(game):
        for step in steps:
            step(game)
    return prepare


# The largest data file the game reads.
LIMIT = 1 << 20

# How long start-up may take up to the case's last expected line or its exit. Readers answer
# within milliseconds whatever the file; the bound is generous for the sanitizer build, yet far
# below a reader that waits on a FIFO or reads /dev/zero until memory runs out.
START_SECONDS = 10.0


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
        prepare=read_only_for_nobody("data/coords.dat"), as_nobody=True,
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
    # The program itself lives in data/, so this one runs from outside the folder.
    "data folder missing": dict(
        prepare=lambda game: (shutil.move(game.path("data/MOX.exe"), game.tmp),
                              shutil.rmtree(game.path("data"))),
        program=lambda game: os.path.join(game.tmp, "MOX.exe"),
        lines=["Log-Datei geladen"] + [not_found(name) + "!" for name in DATA_FILES[:1] +
                                       ["data/coords-blau.dat", "data/coords-rot.dat",
                                        "data/player.dat"]],
        code=1, stderr=LOST_LOG.format("No such file or directory") + REFUSAL, log=None),
    "log that nobody may write": dict(
        prepare=both(removing("data/coords-rot.dat"), read_only_for_nobody("data/log.txt")),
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


CASES.update(special_file_cases())


class BadInput(e2e.GameTest):

    def test_bad_input(self):
        for name, case in CASES.items():
            with self.subTest(name):
                self.check(case)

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
        started = time.monotonic()
        game.start(as_nobody=case.get("as_nobody", False))
        game.expect(case["lines"])
        if case["code"] == 0:
            self.assertLess(time.monotonic() - started, START_SECONDS)
            game.window()
            self.assertLess(peak_memory_mib(game.process.pid), PEAK_MIB)
            self.quit_with_escape(game)
            self.assertEqual(game.stderr.decode("cp1252"), case.get("stderr", ""))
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
        log = before.pop("data/log.txt", None)
        if case["log"] is not None:
            want = log + "".join(line + "\n" for line in case["log"]).encode()
            self.assertEqual(after.pop("data/log.txt"), want)
        else:
            self.assertNotIn("data/log.txt", after)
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
    if info.st_size > 16 << 20:
        return f"{info.st_size} bytes"
    with open(path, "rb") as f:
        return f.read()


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
