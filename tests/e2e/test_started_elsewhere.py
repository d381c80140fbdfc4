"""The game and the launcher started from other working directories, and the game through a
link: each works in its own game folder and leaves the folder it was started from alone."""

import os
import shutil
import subprocess

import mox_e2e as e2e
from test_system import FromTheLauncher


class StartedElsewhere(e2e.GameTest):

    def test_the_game_plays_in_its_own_folder(self):
        cases = {
            "by its whole path from /": lambda game: (game.path("data/MOX.exe"), "/"),
            "by a relative path from the folder above": lambda game: (
                os.path.join("game", "data", "MOX.exe"), game.tmp),
            "from its data folder": lambda game: ("./MOX.exe", game.path("data")),
        }
        for name, place in cases.items():
            with self.subTest(name):
                game = self.game()
                program, cwd = place(game)
                game.start(program=program, cwd=cwd)
                game.expect(e2e.STARTUP_LINES)
                game.window()
                self.quit_with_escape(game)
                self.assertEqual(game.read("data/log.txt"), b"")
                self.assertFalse(os.path.exists(os.path.join(cwd, "data", "log.txt")))

    def test_a_game_started_through_a_link_plays_in_the_folder_of_the_link(self):
        game = self.game()
        linked = os.path.join(game.tmp, "linked")
        os.makedirs(os.path.join(linked, "data"))
        os.symlink(game.path("gfx"), os.path.join(linked, "gfx"))
        os.symlink(game.path("data/MOX.exe"), os.path.join(linked, "data", "MOX.exe"))
        for name in ("coords.dat", "coords-rot.dat", "coords-blau.dat"):
            shutil.copy(game.path(f"data/{name}"), os.path.join(linked, "data"))
        with open(os.path.join(linked, "data", "player.dat"), "wb") as f:
            f.write(b"Zoe\r\nYann")
        game.remove("data/player.dat")

        game.start(program=os.path.join(linked, "data", "MOX.exe"), cwd="/")
        game.expect(e2e.STARTUP_LINES)
        game.wait_for_screen(self.board_frame(letters=(25, 24)))
        self.quit_with_escape(game)
        self.assertTrue(os.path.exists(os.path.join(linked, "data", "log.txt")))
        self.assertFalse(os.path.exists(game.path("data/log.txt")))

    def test_a_folder_that_cannot_be_entered_is_named_and_nothing_starts(self):
        # The path a program is started by is the caller's to choose; here one that leads nowhere.
        cases = {
            "the game": ("data/MOX.exe", "/nowhere/data/MOX.exe",
                         r"^Spielordner /nowhere kann nicht betreten werden: .+\n$"),
            "the launcher": ("MOX_Start", "/nowhere/MOX_Start",
                             r"^MOX_Start: Programmordner /nowhere kann nicht betreten werden: .+\n$"),
        }
        for name, (program, started_as, error) in cases.items():
            with self.subTest(name):
                game = self.game()
                env = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=self.display)
                result = subprocess.run([started_as], executable=game.path(program), cwd="/",
                                        env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=e2e.LINE_TIMEOUT)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertRegex(result.stderr.decode(), error)
                self.assertFalse(os.path.exists(game.path("data/log.txt")))

    def test_the_launcher_works_in_its_own_folder(self):
        cases = {
            "by its whole path from /": lambda game: (game.path("MOX_Start"), "/"),
            "by a relative path from the folder above": lambda game: (
                os.path.join("game", "MOX_Start"), game.tmp),
        }
        for name, place in cases.items():
            with self.subTest(name):
                game = FromTheLauncher(self.display)
                self.addCleanup(game.stop)
                program, cwd = place(game)
                game.start(program=program, cwd=cwd)
                dialog = game.window()
                e2e.start_from_dialog(game, dialog, "Anna", "Bert")
                self.assertEqual(game.process.wait(timeout=e2e.LINE_TIMEOUT), 0)
                game.expect(e2e.STARTUP_LINES)
                self.assertEqual(game.read("data/player.dat"), b"Anna\r\nBert")
                self.assertFalse(os.path.exists(os.path.join(cwd, "data")))
                game.window()
                game.key("Escape")
                game.expect(e2e.SHUTDOWN_LINES)


if __name__ == "__main__":
    e2e.main()
