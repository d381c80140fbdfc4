"""Red and blue fields, made certain by a board whose every field is marked: the console lines,
the flashing banner over the board and the move by two fields."""

import mox_e2e as e2e

class FieldEffects(e2e.GameTest):

    def marked_game(self, red, blue):
        """A game on a track whose 19 fields all share one point, red and/or blue."""
        point = self.art.track[0]
        track = [point] * 19
        off = e2e.OFF_BOARD
        return self.started_on_board(track, red=[point] + off if red else off,
                                     blue=[point] + off if blue else off)

    def flash_frame(self, die, cell):
        frame = e2e.Frame(self.art)
        frame.landed_die(*die)
        frame.pips(*die)
        frame.pieces(0, 0, 0, 1)
        frame.banner(cell)
        return frame

    def test_banners_and_moves(self):
        # Banner cell 1 is the red field's, cell 0 the blue field's; the last flash stays up
        # through the pause before the move.
        cases = [("rotem", True, False, 1), ("blauem", False, True, 0)]
        for colour, red, blue, cell in cases:
            with self.subTest(colour):
                game = self.marked_game(red, blue)
                fields = [0, 0]
                for player in (1, 2):
                    value = self.begin_roll(game)
                    line = f"P{player} ist auf {colour} Feld"
                    game.expect([line])
                    game.wait_for_screen(self.flash_frame((value, player), cell))
                    self.finish_roll(game, player, fields, value, seen=[line])
                    game.wait_for_screen(self.board_frame(fields, next_mover=3 - player,
                                                          die=(value, player)))
                self.quit_with_escape(game)

    def test_red_then_blue_field(self):
        # Landing on a field that is red and blue: back two fields, then forward two.
        game = self.marked_game(red=True, blue=True)
        value = self.begin_roll(game)
        game.expect(["P1 ist auf rotem Feld", "P1 ist auf blauem Feld"])
        self.finish_roll(game, 1, [0, 0], value,
                         seen=["P1 ist auf rotem Feld", "P1 ist auf blauem Feld"])
        self.quit_with_escape(game)


if __name__ == "__main__":
    e2e.main()
