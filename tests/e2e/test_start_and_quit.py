"""Start-up and orderly shutdown of the game: the transcript, the exit code and the log file."""

import os
import subprocess

import mox_e2e as e2e


class StartAndQuit(e2e.GameTest):

    def test_escape_ends_the_game_and_creates_the_log(self):
        game = self.game()
        self.assertFalse(os.path.exists(game.path("data/log.txt")))
        game.start()
        game.expect(e2e.STARTUP_LINES)
        game.window()
        self.quit_with_escape(game)
        self.assertTrue(os.path.exists(game.path("data/log.txt")))
        self.assertEqual(game.read("data/log.txt"), b"")
        self.assertEqual(game.stderr, b"")

    def test_a_standard_descriptor_named_as_the_start_pipe_is_left_alone(self):
        """MOX_START_PIPE naming the console (a pipe here) or standard error: the game takes
        neither for the launcher's pipe, so the window-shown byte never lands in the
        transcript and the console stays open for the shutdown lines."""
        for fd in ("0", "1", "2"):
            with self.subTest(MOX_START_PIPE=fd):
                game = self.game()
                game.start(env={"MOX_START_PIPE": fd})
                game.expect(e2e.STARTUP_LINES)
                game.window()
                self.quit_with_escape(game)
                self.assertNotIn("\x06", "".join(game.lines))
                self.assertEqual(game.stderr, b"")

    def test_close_request_ends_the_game(self):
        game = self.started()
        game.close_request()
        game.expect(e2e.SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        self.assert_exit(game, 0)

    def test_close_request_during_a_roll_is_lost(self):
        # On a board without marked fields only the roll itself can drop it.
        game = self.started_without_marked_fields()
        fields = [0, 0]
        game.click(e2e.DIE_BUTTON)
        game.expect(["wuerfeln..."])
        game.close_request()
        value = int(game.next_line().split()[3])
        self.finish_roll(game, 1, fields, value)
        # Still playing: the next roll follows, not the shutdown.
        self.roll(game, 2, fields)
        game.close_request()
        game.expect(e2e.SHUTDOWN_LINES)
        self.assert_exit(game, 0)

    def test_runs_on_the_sdl_it_was_given(self):
        # The suite runs a second time on sdl12-compat, named by LD_LIBRARY_PATH; the process's
        # mappings prove which SDL it really loaded.
        game = self.started()
        with open(f"/proc/{game.process.pid}/maps") as f:
            maps = f.read()
        on_compat = "sdl12-compat" in os.environ.get("LD_LIBRARY_PATH", "")
        self.assertEqual("libSDL2" in maps, on_compat, maps)
        self.assertIn("libSDL-1.2", maps)
        self.quit_with_escape(game)

    def test_the_window_bears_class_caption_and_icon(self):
        game = self.started()
        result = e2e.run(["xprop", "-id", game.window(), "WM_CLASS", "WM_NAME", "WM_HINTS",
                          "_NET_WM_ICON"], env=dict(os.environ, DISPLAY=self.display))
        props = result.stdout.decode(errors="replace")
        self.assertIn('WM_CLASS(STRING) = "MOX", "MOX"', props)
        self.assertIn(f'WM_NAME(STRING) = "{e2e.CAPTION}"', props)
        # SDL 1.2 hands X an icon pixmap, SDL 2 the icon's pixels.
        self.assertTrue("bitmap id # to use for icon" in props or "Icon (32 x 32)" in props, props)
        self.quit_with_escape(game)

    def test_without_a_video_device_sdl_fails_with_exit_code_1(self):
        game = self.game()
        free = next(n for n in range(900, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        env = dict(os.environ, SDL_VIDEODRIVER="x11", DISPLAY=f":{free}")
        result = subprocess.run(["./data/MOX.exe"], cwd=game.folder, env=env,
                                capture_output=True, timeout=e2e.LINE_TIMEOUT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode().splitlines(),
                         e2e.STARTUP_LINES[:e2e.STARTUP_LINES.index("Initialisiere SDL...") + 1])
        self.assertRegex(result.stderr.decode(), r"^SDL konnte nicht initialisiert werden: .+\n$")


if __name__ == "__main__":
    e2e.main()
