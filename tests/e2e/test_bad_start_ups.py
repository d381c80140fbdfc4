"""Start-ups with a data file or a picture missing or unreadable: what the game says, what it
appends to its log, and whether it still opens its window."""

import os
import subprocess

import mox_e2e as e2e

EARLIER_LOG = b"Zeile von frueher\n"


def replaced(lines, old, new):
    return [new if line == old else line for line in lines]


def without(name):
    return lambda game: game.remove(name)


def reader_failure(name):
    console = f"Datei {name} konnte nicht gefunden werden"
    return dict(prepare=without(name),
                lines=replaced(e2e.STARTUP_LINES, f"Daten aus {name} erfolgreich eingelesen",
                               console + "!"),
                log=[console], starts=True)


def picture_failure(name, loaded_before):
    last = e2e.STARTUP_LINES.index(loaded_before)
    return dict(prepare=without(name), lines=e2e.STARTUP_LINES[:last + 1],
                stderr_prefix=f"{name} konnte nicht geladen werden: ",
                log=[f"Datei {name} konnte nicht geladen werden"], starts=False)


CASES = {
    "red fields missing": reader_failure("data/coords-rot.dat"),
    "player file missing": reader_failure("data/player.dat"),
    # The words of a missing file, and the real cause on standard error.
    "blue fields read-only": dict(
        reader_failure("data/coords-blau.dat"), as_nobody=True,
        prepare=e2e.read_only_as_nobody("data/coords-blau.dat"),
        stderr="Datei data/coords-blau.dat kann nicht geoeffnet werden: Permission denied\n"),
    "track missing": dict(
        prepare=without("data/coords.dat"),
        lines=["Log-Datei geladen",
               "Datei data/coords.dat konnte nicht gefunden werden!",
               "Daten aus data/coords-blau.dat erfolgreich eingelesen",
               "Daten aus data/coords-rot.dat erfolgreich eingelesen",
               "Daten aus data/player.dat erfolgreich eingelesen"],
        stderr_mentions="data/coords.dat",
        log=["Datei data/coords.dat konnte nicht gefunden werden",
             "Datei data/coords.dat enthaelt keine Spielfelder"],
        starts=False),
    "die button picture missing": picture_failure("gfx/wuerfel.bmp", "wuerfelaugen.bmp geladen"),
}


class BadStartUps(e2e.GameTest):

    def test_cases(self):
        for name, case in CASES.items():
            with self.subTest(name):
                self.check(case)

    def check(self, case):
        game = self.game()
        game.write("data/log.txt", EARLIER_LOG)
        case["prepare"](game)
        protected = {name: game.read(name) for name in
                     ("data/coords.dat", "data/coords-rot.dat", "data/coords-blau.dat")
                     if os.path.exists(game.path(name))}
        game.start(as_nobody=case.get("as_nobody", False))
        game.expect(case["lines"])
        if case["starts"]:
            game.window()
            self.quit_with_escape(game)
            self.assertEqual(game.stderr.decode("cp1252"), case.get("stderr", ""))
        else:
            self.assertEqual(game.rest_of_output(), [])
            self.assert_exit(game, 1)
            stderr = game.stderr.decode("cp1252")
            self.assertEqual(stderr.count("\n"), 1, stderr)
            self.assertTrue(stderr.endswith("\n"), stderr)
            self.assertTrue(stderr.startswith(case.get("stderr_prefix", "")), stderr)
            self.assertIn(case.get("stderr_mentions", ""), stderr)
            self.assertEqual(self.windows_on_display(), [])
        log = EARLIER_LOG + "".join(line + "\n" for line in case["log"]).encode()
        self.assertEqual(game.read("data/log.txt"), log)
        for name, content in protected.items():
            self.assertEqual(game.read(name), content, name)

    def windows_on_display(self):
        result = e2e.run(["xdotool", "search", "--name", f"^{e2e.CAPTION}$"],
                         env=dict(os.environ, DISPLAY=self.display))
        return result.stdout.split()


if __name__ == "__main__":
    e2e.main()
