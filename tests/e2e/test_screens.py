"""What the window shows at the start and after each player's roll, pixel by pixel."""

import mox_e2e as e2e


class Screens(e2e.GameTest):

    def test_start_frame(self):
        game = self.started()
        game.wait_for_screen(self.board_frame())
        self.quit_with_escape(game)

    def test_frames_after_rolls_of_both_players(self):
        game = self.started()
        fields = [0, 0]
        for player in (1, 2):
            value = self.roll(game, player, fields)
            frame = self.board_frame(fields, next_mover=3 - player, die=(value, player))
            game.wait_for_screen(frame)
        self.quit_with_escape(game)

    def test_first_letters_pick_the_glyphs(self):
        # Umlauts and lower case map onto the same glyph columns as the capitals.
        game = self.started("\u00f6di\r\nzoe".encode("cp1252"))
        game.wait_for_screen(self.board_frame(letters=(27, 25)))
        self.quit_with_escape(game)


if __name__ == "__main__":
    e2e.main()
