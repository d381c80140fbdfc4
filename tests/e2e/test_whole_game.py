"""Whole games to a win: the winner picture, the end menu's two buttons, and a second game."""

import mox_e2e as e2e

NAMES = ([0, 13, 13, 0], [1, 4, 17, 19])  # Anna, Bert

# Names too long for the winner's plate at full size: one closed up, one also made smaller.
LONG_NAMES = ("Maximilian Schmidt", "Maximiliane Charlotte Friederike Schwarzenberg")
# The plate the name stands on (board_layout.h), x, y, width, height; the chips keep 10
# pixels from its ends.
NAME_PLATE = (184, 290, 431, 50)


class WholeGame(e2e.GameTest):

    def test_two_games_then_quit(self):
        # The clock is fixed so that player 1 wins the first game and player 2 the second:
        # each winner's name must show in that player's own glyphs.
        game = self.started(seed=self.art.seed_where([1, 2]))
        winner, fields, value = self.play_until_won(game)
        self.assertEqual(winner, 1, game.transcript())
        self.assert_winner_shown(game, winner, fields, value)

        # The die no longer answers: the next line is the new game's.
        game.click(e2e.DIE_BUTTON)
        game.click(e2e.NEW_GAME_BUTTON)
        game.expect(["Neues Spiel", "Player 1 aufs Startfeld gesetzt",
                     "Player 2 aufs Startfeld gesetzt"])
        game.wait_for_screen(self.board_frame())

        winner, fields, value = self.play_until_won(game)
        self.assertEqual(winner, 2, game.transcript())
        self.assert_winner_shown(game, winner, fields, value)
        game.click(e2e.QUIT_BUTTON)
        game.expect(e2e.SHUTDOWN_LINES)
        self.assertEqual(game.rest_of_output(), [])
        self.assert_exit(game, 0)

    def assert_winner_shown(self, game, winner, fields, value):
        frame = self.board_frame(fields, next_mover=3 - winner, die=(value, winner))
        frame.winner(winner, NAMES[winner - 1])
        game.wait_for_screen(frame)

    def test_a_long_name_stays_whole_on_the_plate(self):
        game = self.started("\r\n".join(LONG_NAMES).encode("cp1252"))
        winner, fields, value = self.play_until_won(game)
        frame = self.board_frame(fields, next_mover=3 - winner, die=(value, winner),
                                 letters=(12, 12))
        frame.winner(winner, [])
        x, y, w, h = NAME_PLATE
        for area in [(0, 0, 800, y), (0, y + h, 800, 600), (0, y, x, y + h),
                     (x + w, y, 800, y + h)]:
            game.wait_for_screen(frame, area)
        # The chips reach from one end of the plate to the other.
        shot = game.screenshot()
        for end in (x + 10, x + w - 11):
            self.assertTrue(frame.faults(shot, (end, y, end + 1, y + h)),
                            f"no chip at x = {end} for {LONG_NAMES[winner - 1]}")
        self.quit_with_escape(game)


if __name__ == "__main__":
    e2e.main()
