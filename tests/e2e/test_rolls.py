"""Rolls of the die as players make them: turn order, moves, red and blue fields, and clicks
made while the die rolls."""

import mox_e2e as e2e


class Rolls(e2e.GameTest):

    def test_rolls_follow_the_rules(self):
        # The die is random, so each roll is checked against the rules and the staged track.
        game = self.started()
        fields = [0, 0]
        for count in range(8):
            player = count % 2 + 1
            self.roll(game, player, fields)
            if game.lines[-2].endswith(" hat gewonnen"):
                break
        self.quit_with_escape(game)

    def test_clicks_during_a_roll_are_dropped(self):
        game = self.started()
        game.click(e2e.DIE_BUTTON)
        game.expect(["wuerfeln..."])
        game.click(e2e.DIE_BUTTON, times=3)
        game.click(e2e.DIE_BUTTON, button=3)
        during = game.read_until(lambda line: line.startswith("Player 1 auf "))
        self.assertEqual(during.count("MAUSKLICK"), 3, game.transcript())
        self.assertEqual(game.quiet_for(0.5), [])
        self.quit_with_escape(game)

    def test_right_click_starts_no_roll(self):
        game = self.started()
        game.click(e2e.DIE_BUTTON, button=3)
        self.assertEqual(game.quiet_for(0.5), [])
        self.quit_with_escape(game)

if __name__ == "__main__":
    e2e.main()
