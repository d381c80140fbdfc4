"""Whole games to a win: the winner picture, the end menu's two buttons, and a second game."""

import mox_e2e as e2e

NAMES = ([0, 13, 13, 0], [1, 4, 17, 19])  # Anna, Bert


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


if __name__ == "__main__":
    e2e.main()
