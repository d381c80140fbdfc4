"""The window on a desktop that asks for larger windows: the board grows by a whole factor
with sharp pixels, and every click maps back to the board as on the 800 x 600 window."""

import os
import subprocess

import mox_e2e as e2e

FACTOR = 2
# The settings a desktop states its scale by, each asking for twice the size.
SETTINGS = {
    "Xft.dpi in the X resources": dict(resources="Xft.dpi:\t192\n"),
    "GDK_SCALE": dict(env={"GDK_SCALE": "2"}),
}
# Each edge of the die button: the board pixel just outside it and the one just inside.
DIE_BUTTON_EDGES = {
    "left": ((635, 240), (636, 240)),
    "right": ((729, 240), (728, 240)),
    "top": ((680, 198), (680, 199)),
    "bottom": ((680, 286), (680, 285)),
}


def doubled(shot):
    """The pixels of a screenshot with each pixel a 2 x 2 block."""
    out = bytearray()
    for y in range(shot.height):
        row = shot.row(y, 0, shot.width)
        wide = bytearray(len(row) * 2)
        for channel in range(3):
            wide[channel::6] = row[channel::3]
            wide[3 + channel::6] = row[channel::3]
        out += wide * 2
    return bytes(out)


def window_pixel(outside, inside):
    """The window pixels nearest the edge between two neighbouring board pixels, on the
    outside and on the inside: a board pixel covers FACTOR window pixels in each direction."""
    points = []
    for board, toward in ((outside, inside), (inside, outside)):
        points.append(tuple(FACTOR * b + (FACTOR - 1 if t > b else 0)
                            for b, t in zip(board, toward)))
    return points


class ScaledWindow(e2e.GameTest):

    # Room for the board twice over.
    SCREEN = "2048x1536x24"

    def xrdb(self, *args, text=""):
        subprocess.run(["xrdb", *args], input=text.encode(), check=True, timeout=10,
                       env=dict(os.environ, DISPLAY=self.display))

    def setUp(self):
        self.addCleanup(self.xrdb, "-remove")

    def started_with(self, setting, red=None, blue=None):
        """A game started on a desktop with the setting, on the staged board or with other
        red and blue fields."""
        if "resources" in setting:
            self.xrdb("-merge", text=setting["resources"])
        game = self.game()
        for name, points in (("data/coords-rot.dat", red), ("data/coords-blau.dat", blue)):
            if points is not None:
                game.write(name, "".join(f"{x} {y}\n" for x, y in points))
        game.start(env=setting.get("env"))
        game.expect(e2e.STARTUP_LINES)
        game.window()
        return game

    def size_of(self, game):
        shot = game.screenshot()
        return shot.width, shot.height

    def test_the_window_shows_the_board_doubled_with_sharp_pixels(self):
        plain = self.started()
        self.assertEqual(self.size_of(plain), (800, 600))
        want = doubled(plain.wait_for_screen(self.board_frame()))
        self.quit_with_escape(plain)
        for name, setting in SETTINGS.items():
            with self.subTest(name):
                game = self.started_with(setting)
                shot = game.screenshot()
                self.assertEqual((shot.width, shot.height), (800 * FACTOR, 600 * FACTOR))
                # The first shot may predate the first frame.
                for _ in range(50):
                    if shot.data == want:
                        break
                    shot = game.screenshot()
                if shot.data != want:
                    at = next(i // 3 for i in range(0, len(want), 3)
                              if shot.data[i:i + 3] != want[i:i + 3])
                    self.fail(f"window pixel ({at % shot.width}, {at // shot.width}) differs "
                              "from the board doubled")
                self.quit_with_escape(game)
                self.xrdb("-remove")

    def test_sdl12compats_own_scaling_is_not_doubled(self):
        # On sdl12-compat its own scaling enlarges the window and the game leaves it at that;
        # classic SDL knows no such variable, and the game scales by itself.
        setting = dict(SETTINGS["Xft.dpi in the X resources"],
                       env={"SDL12COMPAT_WINDOW_SCALING": "2"})
        game = self.started_with(setting)
        self.assertEqual(self.size_of(game), (800 * FACTOR, 600 * FACTOR))
        self.quit_with_escape(game)

    def test_clicks_at_the_die_buttons_edges_map_back_to_the_board(self):
        setting = SETTINGS["Xft.dpi in the X resources"]
        # No marked fields, so that no field effect can drop a click.
        self.art = self.art.with_fields(self.art.track, e2e.OFF_BOARD, e2e.OFF_BOARD)
        game = self.started_with(setting, red=e2e.OFF_BOARD, blue=e2e.OFF_BOARD)
        fields = [0, 0]
        for count, (edge, (outside, inside)) in enumerate(DIE_BUTTON_EDGES.items()):
            with self.subTest(edge):
                out_point, in_point = window_pixel(outside, inside)
                game.click(out_point)
                with self.assertRaises(e2e.Failure, msg=f"a click at {out_point} rolled"):
                    game.next_line(timeout=1.0)
                game.click(in_point)
                game.expect(["wuerfeln..."])
                value = int(game.next_line().split()[3])
                self.finish_roll(game, count % 2 + 1, fields, value)
        self.quit_with_escape(game)


if __name__ == "__main__":
    e2e.main()
