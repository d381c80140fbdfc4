"""Start-up and orderly shutdown of the game: the transcript, the exit code and the log file."""

import os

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

    def test_close_request_ends_the_game(self):
        game = self.started()
        game.close_request()
        game.expect(e2e.SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        self.assert_exit(game, 0)

    def test_close_request_during_a_roll_is_lost(self):
        game = self.started()
        game.click(e2e.DIE_BUTTON)
        game.expect(["wuerfeln..."])
        game.close_request()
        game.read_until(lambda line: line.startswith("Player 1 auf "))
        self.assertEqual(game.quiet_for(0.5), [])
        self.assertIsNone(game.process.poll())
        game.close_request()
        game.expect(e2e.SHUTDOWN_LINES)
        self.assert_exit(game, 0)


if __name__ == "__main__":
    e2e.main()
