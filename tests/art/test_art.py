#!/usr/bin/python3
"""Checks the committed pictures and board files against the geometry the game and launcher rely on."""

import filecmp
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import picture_table  # noqa: E402

ROOT = os.environ.get("MOX_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEY = (0, 0, 50)

# Each sheet whose key colour the game makes transparent: file, picture size, cell size, and
# the cells the game draws: (column, row y) of each.
SHEETS = [
    ("gfx/wuerfelaugen.bmp", (600, 200), (100, 100), [(c, y) for c in range(6) for y in (0, 100)]),
    ("gfx/wuerfel.bmp", (188, 88), (94, 88), [(0, 0), (1, 0)]),
    ("gfx/player1.bmp", (3840, 30), (30, 30), [(c, 0) for c in range(128)]),
    ("gfx/player2.bmp", (3840, 30), (30, 30), [(c, 0) for c in range(128)]),
    ("gfx/RotBlauFeld.bmp", (813, 192), (271, 192), [(0, 0), (1, 0), (2, 0)]),
    ("gfx/wuerfelani.bmp", (1500, 308), (75, 77),
     [(c, y) for c in range(20) for y in (0, 77)] + [(c, y) for c in range(6) for y in (154, 231)]),
    ("gfx/gewinner.bmp", (499, 389), (499, 389), [(0, 0)]),
]

# Window rectangles (x, y, w, h) where nothing of a field or piece may lie.
FORBIDDEN = {
    "die button": (635, 198, 94, 88),
    "pips panel": (620, 340, 100, 100),
    "die lane": (0, 500, 666, 77),
    "winner name row": (250, 300, 301, 30),
}
# Where the game draws the winner picture (game/board_layout.h).
with open(os.path.join(ROOT, "game", "board_layout.h"), encoding="utf-8") as _layout:
    WINNER_AT = tuple(int(v) for v in re.search(r"kWinnerPicture\{(\d+), (\d+),", _layout.read()).groups())
# The end menu's click rectangles in window pixels, inclusive bounds.
END_BUTTONS = {"Neues Spiel": (291, 432, 387, 486), "Beenden": (415, 432, 512, 486)}

GENERATED = (["data/coords.dat", "data/coords-rot.dat", "data/coords-blau.dat"]
             + [row.path for row in picture_table.pictures()]
             + ["launcher/res/background.bmp", "launcher/res/launcher.ico"])


def path(name):
    return os.path.join(ROOT, name)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def bmp_header(data):
    magic, _, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    size, w, h, planes, bits, compression, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
    return {"magic": magic, "offset": offset, "size": size, "w": w, "h": h, "planes": planes, "bits": bits,
            "compression": compression, "used": used}


def read_points(name):
    numbers = [int(t) for t in read(name).split()]
    return [tuple(numbers[i:i + 2]) for i in range(0, len(numbers), 2)]


def boxes_meet(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


# Points of a field's plate beside, between and below its two pieces, relative to the field's point.
PLATE_SAMPLES = [(6, 45), (93, 45), (6, 65), (93, 65), (49, 55), (30, 75), (70, 75)]


def field_box(point):
    """Where a field must be drawn: both pieces and a margin around them."""
    x, y = point
    return (x, y + 30, 100, 50)


class SheetFiles(unittest.TestCase):
    def test_every_keyed_picture_of_the_game_is_checked_here(self):
        keyed = [row.path for row in picture_table.pictures() if row.colour_key == "keyed"]
        self.assertEqual(keyed, [name for name, _, _, _ in SHEETS])

    def test_sheets_are_uncompressed_24_bit_bitmaps_of_the_right_size(self):
        for name, size, _, _ in SHEETS:
            with self.subTest(name):
                head = bmp_header(read(name))
                self.assertEqual(head["magic"], b"BM")
                self.assertEqual((head["size"], head["planes"], head["bits"], head["compression"]), (40, 1, 24, 0))
                self.assertEqual((head["w"], abs(head["h"])), size)

    def test_every_cell_is_drawn_and_surrounded_by_the_key(self):
        for name, _, (cw, ch), cells in SHEETS:
            img = Image.open(path(name)).convert("RGB")
            px = img.load()
            for column, row in cells:
                with self.subTest(name, column=column, row=row):
                    x0, y0 = column * cw, row
                    self.assertEqual(px[x0, y0], KEY, "cell corner is not transparent")
                    self.assertEqual(px[x0 + cw - 1, y0 + ch - 1], KEY, "cell corner is not transparent")
                    self.assertNotEqual(px[x0 + cw // 2, y0 + ch // 2], KEY, "cell centre is transparent")
                    cell = img.crop((x0, y0, x0 + cw, y0 + ch))
                    drawn = sum(1 for p in cell.getdata() if p != KEY)
                    self.assertGreater(drawn, cw * ch // 5)

    def test_silhouettes_have_no_fringe_blended_with_the_key(self):
        for name, _, _, _ in SHEETS:
            with self.subTest(name):
                img = Image.open(path(name)).convert("RGB")
                fringe = [p for p in img.getdata() if p != KEY and max(p[0], p[1]) < 24 and 30 <= p[2] <= 80]
                self.assertEqual(fringe, [])

    def test_tokens_are_solid_and_every_glyph_differs_from_the_blank(self):
        for name in ("gfx/player1.bmp", "gfx/player2.bmp"):
            img = Image.open(path(name)).convert("RGB")
            blank = img.crop((32 * 30, 0, 33 * 30, 30)).tobytes()
            for column in range(128):
                with self.subTest(name, column=column):
                    cell = img.crop((column * 30, 0, column * 30 + 30, 30))
                    cpx = cell.load()
                    inside = [cpx[x, y] for y in range(30) for x in range(30)
                              if (x - 14.5) ** 2 + (y - 14.5) ** 2 <= 12 ** 2]
                    self.assertNotIn(KEY, inside)
                    if column != 32:
                        self.assertNotEqual(cell.tobytes(), blank, "glyph column shows only the empty token")

    def test_player_colours_are_green_and_orange(self):
        green = Image.open(path("gfx/player1.bmp")).convert("RGB").getpixel((32 * 30 + 15, 22))
        orange = Image.open(path("gfx/player2.bmp")).convert("RGB").getpixel((32 * 30 + 15, 22))
        self.assertTrue(green[1] > green[0] + 60 and green[1] > green[2] + 60, green)
        self.assertTrue(orange[0] > 200 and 100 <= orange[1] <= 200 and orange[2] < 80, orange)

    def test_winner_buttons_cover_exactly_the_click_rectangles(self):
        img = Image.open(path("gfx/gewinner.bmp")).convert("RGB")
        px = img.load()
        for label, (x0, y0, x1, y1) in END_BUTTONS.items():
            with self.subTest(label):
                x0, x1 = x0 - WINNER_AT[0], x1 - WINNER_AT[0]
                y0, y1 = y0 - WINNER_AT[1], y1 - WINNER_AT[1]
                edge = {px[x, y] for x in range(x0, x1 + 1) for y in (y0, y1)}
                edge |= {px[x, y] for y in range(y0, y1 + 1) for x in (x0, x1)}
                self.assertEqual(len(edge), 1, "the button's outermost ring is not one colour")
                outside = {px[x, y] for x in range(x0 - 1, x1 + 2) for y in (y0 - 1, y1 + 1)}
                outside |= {px[x, y] for y in range(y0 - 1, y1 + 2) for x in (x0 - 1, x1 + 1)}
                self.assertFalse(edge & outside, "the button reaches past its click rectangle")

    def test_the_name_plate_lies_where_the_game_fits_the_name(self):
        """The game keeps a long name on the plate of board_layout.h, so the picture must show
        the plate exactly there: one colour inside (its rounded corners aside), another just
        outside each edge."""
        with open(path("game/board_layout.h")) as f:
            match = re.search(r"kNamePlate\{(\d+), (\d+), (\d+), (\d+)\}", f.read())
        x, y, w, h = (int(v) for v in match.groups())
        x, y = x - WINNER_AT[0], y - WINNER_AT[1]
        px = Image.open(path("gfx/gewinner.bmp")).convert("RGB").load()
        corner = 9
        inside = {px[i, j] for i in range(x, x + w) for j in range(y, y + h)
                  if not ((i - x < corner or x + w - 1 - i < corner)
                          and (j - y < corner or y + h - 1 - j < corner))}
        self.assertEqual(len(inside), 1, "the plate is not one colour")
        for i, j in [(x - 1, y + h // 2), (x + w, y + h // 2), (x + w // 2, y - 1), (x + w // 2, y + h)]:
            self.assertNotIn(px[i, j], inside, f"the plate reaches past ({i}, {j})")

    def test_winner_name_row_is_opaque(self):
        img = Image.open(path("gfx/gewinner.bmp")).convert("RGB")
        x, y, w, h = FORBIDDEN["winner name row"]
        row = img.crop((x - WINNER_AT[0], y - WINNER_AT[1], x - WINNER_AT[0] + w, y - WINNER_AT[1] + h))
        self.assertNotIn(KEY, set(row.getdata()))


class BoardFiles(unittest.TestCase):
    def setUp(self):
        self.track = read_points("data/coords.dat")
        self.red = read_points("data/coords-rot.dat")
        self.blue = read_points("data/coords-blau.dat")

    def test_board_picture_is_an_800_by_600_jpeg_named_in_upper_case(self):
        self.assertIn("map.JPG", os.listdir(path("gfx")))
        img = Image.open(path("gfx/map.JPG"))
        self.assertEqual((img.format, img.size), ("JPEG", (800, 600)))

    def test_track_red_and_blue_fields(self):
        self.assertEqual(len(self.track), 19)
        self.assertEqual(len(set(self.track)), 19)
        self.assertEqual((len(self.red), len(self.blue)), (3, 2))
        for point in self.red + self.blue:
            self.assertIn(point, self.track)
        self.assertFalse(set(self.red) & set(self.blue))
        red = {self.track.index(p) for p in self.red}
        blue = {self.track.index(p) for p in self.blue}
        self.assertFalse((red | blue) & {0, 18}, "start and goal must be plain")
        self.assertFalse(red & {1, 2}, "a red field there sends a piece before the start")
        self.assertFalse({i - 2 for i in red} & blue, "a red field bounces back onto a blue one")

    def test_fields_lie_in_the_window_apart_from_each_other_and_the_game_s_own_places(self):
        for i, point in enumerate(self.track):
            box = field_box(point)
            with self.subTest(field=i):
                x, y, w, h = box
                self.assertTrue(0 <= x and x + w <= 800 and 0 <= y and y + h <= 600)
                for place, rect in FORBIDDEN.items():
                    self.assertFalse(boxes_meet(box, rect), "field lies under the " + place)
                for j, other in enumerate(self.track[:i]):
                    self.assertFalse(boxes_meet(box, field_box(other)), "field overlaps field %d" % j)

    def test_every_point_lies_on_a_drawn_field_of_its_colour(self):
        img = Image.open(path("gfx/map.JPG")).convert("RGB")

        def patch(x, y):
            values = [img.getpixel((x + dx, y + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
            return tuple(sum(v[i] for v in values) / 9 for i in range(3))

        def kind(c):
            r, g, b = c
            if r > g + 90 and r > b + 90:
                return "red"
            if b > r + 90 and b > g + 60:
                return "blue"
            return "plain"

        for i, (x, y) in enumerate(self.track):
            with self.subTest(field=i):
                samples = [patch(x + dx, y + dy) for dx, dy in PLATE_SAMPLES]
                mean = tuple(sum(s[k] for s in samples) / len(samples) for k in range(3))
                for s in samples:
                    self.assertLess(max(abs(a - b) for a, b in zip(s, mean)), 24, "the plate is not one field")
                expected = "red" if (x, y) in self.red else "blue" if (x, y) in self.blue else "plain"
                self.assertEqual(kind(mean), expected)


class LauncherFiles(unittest.TestCase):
    def test_background_is_an_uncompressed_8_bit_bitmap_with_a_full_colour_table(self):
        data = read("launcher/res/background.bmp")
        head = bmp_header(data)
        self.assertEqual(head["magic"], b"BM")
        self.assertEqual((head["w"], abs(head["h"]), head["bits"], head["compression"]), (250, 142, 8, 0))
        self.assertIn(head["used"], (0, 256))
        self.assertEqual(head["offset"], 14 + head["size"] + 256 * 4)
        self.assertEqual(len(data), head["offset"] + ((250 + 3) & ~3) * 142)

    def test_background_is_drawn_around_the_dialogs_controls(self):
        from PIL import Image
        picture = Image.open(path("launcher/res/background.bmp")).convert("RGB")

        def area(x, y, cx, cy):
            """A control of the dialog template (in its units) in the picture's pixels."""
            scale = 142 / 130
            return range(int(x), int(x + cx) + 1), range(int(y * scale), int((y + cy) * scale) + 1)

        def pixels(x, y, cx, cy):
            xs, ys = area(x, y, cx, cy)
            return {picture.getpixel((px, py)) for px in xs for py in ys}

        first_field_top = area(70, 52, 109, 13)[1][0]
        red = [(x, y) for y in range(first_field_top, 142) for x in range(250)
               if (lambda r, g, b: r > 150 and g < 80 and b < 80)(*picture.getpixel((x, y)))]
        self.assertEqual(red, [], "the title reaches the name fields")
        for button in [(81, 109, 60, 14), (193, 109, 50, 14)]:
            coloured = [c for c in pixels(*button) if max(c) - min(c) > 40]
            self.assertEqual(coloured, [], f"a die lies under the button at {button}")
        for label in [(7, 55, 58, 10), (7, 70, 58, 10)]:
            self.assertEqual(len(pixels(*label)), 1, f"the picture under the label at {label} is not calm")

    def test_icon_holds_32_and_16_pixel_images_of_16_colours(self):
        data = read("launcher/res/launcher.ico")
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 2))
        sizes = []
        for i in range(count):
            w, h, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
            self.assertEqual((colours, bits), (16, 4))
            self.assertLessEqual(offset + length, len(data))
            _, bw, bh, _, bbits = struct.unpack_from("<IiiHH", data, offset)
            self.assertEqual((bw, bh, bbits), (w, 2 * h, 4))
            sizes.append((w, h))
        self.assertEqual(sorted(sizes), [(16, 16), (32, 32)])


class Regeneration(unittest.TestCase):
    def test_generator_reproduces_the_committed_files_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, path("tools/generate_art.py"), "--out", out], check=True)
            for name in GENERATED:
                with self.subTest(name):
                    self.assertTrue(filecmp.cmp(path(name), os.path.join(out, name), shallow=False),
                                    "committed file differs from the generator's output")


if __name__ == "__main__":
    unittest.main()
