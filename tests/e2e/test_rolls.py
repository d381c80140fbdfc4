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

    def test_clicks_and_keys_during_a_roll_are_dropped(self):
        # On a board without marked fields only the roll itself can drop them.
        game = self.started_without_marked_fields()
        game.click(e2e.DIE_BUTTON)
        game.expect(["wuerfeln..."])
        game.input(e2e.DIE_BUTTON, "click", "1", "click", "1", "click", "1", "click", "3",
                   "key", "Escape")
        during = game.read_until(lambda line: line.startswith("Es wurde eine "))
        self.assertEqual(during[:-1], ["MAUSKLICK"] * 3, game.transcript())
        fields = [0, 0]
        self.finish_roll(game, 1, fields, int(during[-1].split()[3]))
        # Neither a second roll nor the end came of them: the next roll is player 2's.
        self.roll(game, 2, fields)
        self.quit_with_escape(game)

    def test_right_click_starts_no_roll(self):
        game = self.started()
        game.click(e2e.DIE_BUTTON, button=3)
        # The next roll, started by a left click, is the game's first, and the only one.
        self.roll(game, 1, [0, 0])
        self.quit_with_escape(game)

if __name__ == "__main__":
    e2e.main()
