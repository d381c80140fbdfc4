"""The whole system as players meet it: names typed into the launcher, the game started by it
in the same folder, and the players' initials on the board."""

import os
import signal
import subprocess

import mox_e2e as e2e


class FromTheLauncher(e2e.Game):
    """MOX_Start in its own copy of the game folder. The game it starts inherits its standard
    output, so the transcript is the game's."""

    def window(self, timeout=e2e.LINE_TIMEOUT):
        # The launcher's dialog bears the same caption; it is gone once the game runs.
        if self._window is None and self.process.poll() is None:
            return self.launcher_window(timeout)
        if self._window is None:
            result = e2e.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--name",
                              f"^{e2e.CAPTION}$"], timeout=timeout,
                             env=dict(os.environ, DISPLAY=self.display))
            ids = result.stdout.split()
            if result.returncode != 0 or len(ids) != 1:
                raise e2e.Failure(self._describe("exactly one game window expected"))
            self._window = ids[0].decode()
        return self._window

    def stop(self):
        # The game is no child of ours; whatever still runs in the folder is ended first, so
        # that its output ends and the readers can finish.
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink(f"/proc/{pid}/cwd") == self.folder:
                    os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass
        super().stop()

    def launcher_window(self, timeout):
        result = e2e.run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid",
                          str(self.process.pid), "--name", f"^{e2e.CAPTION}$"], timeout=timeout,
                         env=dict(os.environ, DISPLAY=self.display))
        if result.returncode != 0 or not result.stdout.split():
            raise e2e.Failure(self._describe("launcher window not found"))
        return result.stdout.split()[0].decode()


class System(e2e.GameTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Umlauts arrive exactly only with a German layout.
        subprocess.run(["setxkbmap", "-display", cls.display, "de"], check=True, timeout=10)

    def test_names_typed_in_the_launcher_reach_the_game(self):
        game = FromTheLauncher(self.display)
        self.addCleanup(game.stop)
        game.start(program="./MOX_Start")
        dialog = game.window()
        e2e.start_from_dialog(game, dialog, "Ömer", "Bert")
        self.assertEqual(game.process.wait(timeout=e2e.LINE_TIMEOUT), 0)

        game.expect(e2e.STARTUP_LINES)
        self.assertEqual(game.read("data/player.dat"), b"\xd6mer\r\nBert")
        # Ö is letter index 27, B is 1.
        game.wait_for_screen(self.board_frame(letters=(27, 1)))
        game.key("Escape")
        game.expect(e2e.SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        self.assertEqual(game.read("data/log.txt"), b"")


if __name__ == "__main__":
    e2e.main()
