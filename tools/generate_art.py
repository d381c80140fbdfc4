#!/usr/bin/python3
"""Draws every picture of the game and launcher and writes the board's coordinate files from one board description."""

import argparse
import io
import math
import os
import random
import re
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

# The source tree this generator belongs to, whose game/board_layout.h it reads.
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")

# Pixels of exactly this value are transparent when the game draws a sheet.
KEY = (0, 0, 50)
# What an opaque pixel that happens to hit the key colour is moved to.
KEY_NEIGHBOUR = (0, 0, 51)

# Supersampling factor for anti-aliased shapes.
SS = 4

PLAYER_COLOURS = {
    1: {"fill": (52, 168, 64), "light": (120, 214, 120), "dark": (20, 92, 32), "ink": (255, 255, 255)},
    2: {"fill": (255, 150, 20), "light": (255, 204, 110), "dark": (150, 74, 0), "ink": (58, 24, 0)},
}
RED = {"fill": (196, 28, 40), "light": (236, 96, 96), "dark": (110, 10, 18), "ink": (255, 255, 255)}
BLUE = {"fill": (36, 84, 204), "light": (110, 150, 240), "dark": (14, 36, 110), "ink": (255, 255, 255)}
PLAIN = {"fill": (244, 234, 208), "light": (255, 250, 236), "dark": (112, 84, 48), "ink": (70, 48, 24)}
GOLD = {"fill": (246, 200, 60), "light": (255, 232, 140), "dark": (128, 88, 10), "ink": (70, 40, 0)}

# The board: track fields in order of play. A piece on field (x, y) is drawn at (x+15, y+40) for
# player 1 and (x+55, y+40) for player 2, each 30 x 30, so a field's plate spans x..x+99 and
# FIELD_TOP..FIELD_BOTTOM below its point, with the field's number above the pieces.
FIELD_W = 100
FIELD_TOP = 16
FIELD_BOTTOM = 81
ROW_Y = [44, 124, 206, 320, 402]
COL_X = [22, 168, 314, 460]
TRACK = (
    [(COL_X[c], ROW_Y[0]) for c in range(4)]
    + [(COL_X[c], ROW_Y[1]) for c in reversed(range(4))]
    + [(COL_X[c], ROW_Y[2]) for c in range(4)]
    + [(COL_X[c], ROW_Y[3]) for c in reversed(range(4))]
    + [(COL_X[c], ROW_Y[4]) for c in range(3)]
)
# Only the first three red and the first two blue fields count in the game; no red field lies
# two fields after a blue one, so no move bounces between the two.
RED_FIELDS = [7, 12, 16]
BLUE_FIELDS = [4, 9]
START, GOAL = 0, len(TRACK) - 1

# Places on the board where the game draws its own pictures; no field may lie under them.
DIE_BUTTON = (635, 198, 94, 88)
PIPS_PANEL = (620, 340, 100, 100)
DIE_LANE = (0, 500, 666, 77)
NAME_ROW = (250, 300, 301, 30)

def layout_rect(name):
    """A rectangle (x, y, width, height) of the game's window layout, game/board_layout.h,
    where the game draws the picture or fits what it draws on it; a size may name another
    record's member (kWinnerCells.width)."""
    with open(os.path.join(SOURCE_ROOT, "game", "board_layout.h"), encoding="utf-8") as f:
        header = f.read()
    records = {n: [v.strip() for v in values.split(",")]
               for n, values in re.findall(r"inline constexpr \w+ (k\w+)\{([^}]*)\};", header)}
    members = {"width": 0, "height": 1}  # of the sheet cells a place takes its size from

    def value(text):
        if "." in text:
            other, member = text.split(".")
            return int(records[other][members[member]])
        return int(text)
    return tuple(value(v) for v in records[name][:4])


# The light plate in the winner picture that the winner's name stands on; the game fits the
# name inside it.
NAME_PLATE = layout_rect("kNamePlate")
BANNER_AT = (264, 204)
WINNER_AT = layout_rect("kWinnerPicture")[:2]
NEW_GAME_BUTTON = (291, 432, 97, 55)
QUIT_BUTTON = (415, 432, 98, 55)

# Sheet geometry shared with the game's drawing code.
GLYPH = 30
GLYPH_COLUMNS = 128
PIPS_CELL = 100
BUTTON_CELL = (94, 88)
BANNER_CELL = (271, 192)
DIE_CELL = (75, 77)
ROLL_FRAMES = 20
WINNER_SIZE = layout_rect("kWinnerPicture")[2:]


def font(path, size):
    return ImageFont.truetype(path, size)


def fit_font(path, text, max_w, max_h, start):
    size = start
    while size > 6:
        f = font(path, size)
        l, t, r, b = f.getbbox(text)
        if r - l <= max_w and b - t <= max_h:
            return f
        size -= 1
    return font(path, size)


def draw_centred_text(draw, centre, text, fnt, fill, stroke=0, stroke_fill=None):
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt, stroke_width=stroke)
    x = centre[0] - (l + r) / 2
    y = centre[1] - (t + b) / 2
    draw.text((x, y), text, font=fnt, fill=fill, stroke_width=stroke, stroke_fill=stroke_fill)


def bmp_bytes_24(img):
    """An uncompressed bottom-up 24-bit BMP with a BITMAPINFOHEADER, as SDL_LoadBMP reads it."""
    img = img.convert("RGB")
    w, h = img.size
    stride = (w * 3 + 3) & ~3
    raw = img.tobytes("raw", "BGR", stride, -1)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(raw), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(raw), 2835, 2835, 0, 0)
    return header + info + raw


def bmp_bytes_8(img):
    """An uncompressed 8-bit BMP with a full 256-entry colour table."""
    assert img.mode == "P"
    w, h = img.size
    stride = (w + 3) & ~3
    palette = (img.getpalette() or []) + [0] * 768
    table = b"".join(bytes((palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0)) for i in range(256))
    raw = img.tobytes("raw", "P", stride, -1)
    offset = 54 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(raw), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(raw), 2835, 2835, 256, 0)
    return header + info + table + raw


def ico_image_4bit(img, palette):
    """One 4-bit icon image: BITMAPINFOHEADER (double height), 16-colour table, XOR and AND masks."""
    w, h = img.size
    pix = img.load()
    xor_stride = ((w * 4 + 31) // 32) * 4
    and_stride = ((w + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(h)):
        row = bytearray(xor_stride)
        mrow = bytearray(and_stride)
        for x in range(w):
            index, opaque = pix[x, y]
            if x % 2 == 0:
                row[x // 2] |= index << 4
            else:
                row[x // 2] |= index
            if not opaque:
                mrow[x // 8] |= 0x80 >> (x % 8)
        xor += row
        mask += mrow
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    return info + table + bytes(xor) + bytes(mask)


def ico_bytes(images):
    """An ICO file; images is a list of (width, height, image bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for w, h, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
        blobs.append(data)
    return out + b"".join(blobs)


def write_file(path, data):
    """Writes beside the target and renames, so a failed run never leaves a half-written file."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def write_jpeg(path, img):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "JPEG", quality=92, subsampling=0, optimize=False)
    write_file(path, buf.getvalue())


class Sprite:
    """A sheet drawn at SS times its size on a transparent layer, then reduced with a hard
    silhouette: a pixel is the shape's own colour where coverage is at least half, else the key."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.img)

    def s(self, *values):
        return [v * SS for v in values]

    def finish(self):
        small = self.img.resize((self.w, self.h), Image.BOX)
        return harden(small)


def harden(rgba):
    """Threshold alpha at 50 %: covered pixels keep their un-premultiplied colour, the rest become
    the key. Opaque pixels that hit the key exactly are nudged off it."""
    rgb = rgba.convert("RGB")
    alpha = rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    key = Image.new("RGB", rgba.size, KEY)
    out = Image.composite(rgb, key, alpha)
    stray = ImageChops.logical_and(alpha.convert("1"), exact_colour_mask(rgb, KEY))
    if stray.getbbox():
        out.paste(KEY_NEIGHBOUR, mask=stray)
    return out


def exact_colour_mask(rgb, colour):
    """Mode "1" mask of the pixels of exactly this colour."""
    bands = [band.point(lambda v, c=c: 255 if v == c else 0) for band, c in zip(rgb.split(), colour)]
    m = ImageChops.multiply(ImageChops.multiply(bands[0], bands[1]), bands[2])
    return m.convert("1")


def layer(w, h):
    """A transparent RGBA layer at supersampled size with its drawing context."""
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def shrink(img, w, h):
    return img.resize((w, h), Image.BOX)

PIP_LAYOUT = {
    1: [(0, 0)],
    2: [(-1, -1), (1, 1)],
    3: [(-1, -1), (0, 0), (1, 1)],
    4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
    5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)],
    6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
}


def draw_die_face(draw, box, value, colours, pip_colour=(255, 255, 255), radius_frac=0.2, bevel=True):
    """A flat die face with rounded corners in box (supersampled coordinates)."""
    x0, y0, x1, y1 = box
    size = x1 - x0
    r = size * radius_frac
    draw.rounded_rectangle(box, radius=r, fill=colours["dark"])
    edge = max(2, size * 0.05)
    draw.rounded_rectangle((x0 + edge, y0 + edge, x1 - edge, y1 - edge), radius=r - edge, fill=colours["fill"])
    if bevel:
        hl = size * 0.10
        draw.rounded_rectangle((x0 + edge * 2, y0 + edge * 2, x1 - hl, y0 + edge * 2 + hl * 0.6),
                               radius=hl * 0.3, fill=colours["light"])
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    step = size * 0.26
    pr = size * 0.085
    for dx, dy in PIP_LAYOUT[value]:
        px, py = cx + dx * step, cy + dy * step
        draw.ellipse((px - pr, py - pr, px + pr, py + pr), fill=pip_colour)


# The plate under the launcher's labels and name fields, in pixels of its 250 x 142 picture.
# The picture is stretched over the dialog's 250 x 130 template units, so a control at
# (x, y) units lies at (x, y * 142 / 130) in the picture.
LAUNCHER_LABELS_AND_FIELDS = (4, 53, 184, 92)


def launcher_background():
    """The launcher's picture, drawn around its dialog's controls: the title above the name
    fields, a calm plate under the labels and fields, the dice clear of the buttons."""
    w, h = 250, 142
    img = Image.new("RGB", (w * SS, h * SS), (214, 214, 214))
    d = ImageDraw.Draw(img)
    # A soft vertical shade keeps the grey from looking flat once stretched.
    for y in range(h * SS):
        v = int(226 - 22 * y / (h * SS))
        d.line((0, y, w * SS, y), fill=(v, v, v))
    title_font = fit_font(SERIF_BOLD, "MOX", 200 * SS, 40 * SS, 60 * SS)
    draw_centred_text(d, (w * SS / 2 + 2 * SS, 27 * SS + 2 * SS), "MOX", title_font, (150, 150, 150))
    draw_centred_text(d, (w * SS / 2, 27 * SS), "MOX", title_font, (200, 20, 30))
    # One flat colour under the labels, so that their text sits on the picture itself.
    x0, y0, x1, y1 = LAUNCHER_LABELS_AND_FIELDS
    d.rounded_rectangle((x0 * SS, y0 * SS, x1 * SS, y1 * SS), radius=5 * SS, fill=(160, 160, 160))
    d.rounded_rectangle(((x0 + 1) * SS, (y0 + 1) * SS, (x1 - 1) * SS, (y1 - 1) * SS), radius=4 * SS,
                        fill=(236, 236, 236))
    # Green dice at the lower left, left of "Spiel starten"; orange ones at the right, above
    # "Verlassen".
    for (x, y, s, value, player) in [(8, 100, 30, 5, 1), (42, 108, 30, 2, 1),
                                     (186, 84, 28, 3, 2), (216, 76, 28, 6, 2)]:
        draw_die_face(d, (x * SS, y * SS, (x + s) * SS, (y + s) * SS), value, PLAYER_COLOURS[player])
    small = img.resize((w, h), Image.BOX)
    pal = small.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return pal


# The standard 16-colour table of Windows icons.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# The icon uses only these entries, so anti-aliased edges snap to a drawn colour rather than
# to some unrelated grey of the table.
ICON_INKS = [0, 2, 9, 15]


def nearest_vga(c):
    return min(ICON_INKS, key=lambda i: sum((a - b) ** 2 for a, b in zip(c, VGA16[i])))


def icon_image(size):
    """A green die with white pips (and a red M at 32 pixels), in the 16 icon colours; corners
    transparent."""
    img, d = layer(size, size)
    s = size * SS
    m = s * 0.03
    d.rounded_rectangle((m, m, s - m, s - m), radius=s * 0.2, fill=(0, 0, 0, 255))
    e = m + 1.5 * SS * size / 32
    d.rounded_rectangle((e, e, s - e, s - e), radius=s * 0.17, fill=(0, 128, 0, 255))
    pr = s * (0.075 if size >= 32 else 0.1)
    spots = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]
    if size < 32:
        spots.append((0.5, 0.5))
    for (px, py) in spots:
        d.ellipse((s * px - pr, s * py - pr, s * px + pr, s * py + pr), fill=(255, 255, 255, 255))
    if size >= 32:
        f = font(SERIF_BOLD, int(s * 0.42))
        draw_centred_text(d, (s / 2, s / 2), "M", f, (255, 0, 0, 255), stroke=SS, stroke_fill=(255, 255, 255, 255))
    small = shrink(img, size, size)
    px = small.load()
    out = Image.new("LA", (size, size))
    out_px = out.load()
    for y in range(size):
        for x in range(size):
            r, g, b, a = px[x, y]
            out_px[x, y] = (nearest_vga((r, g, b)) if a >= 128 else 0, 255 if a >= 128 else 0)
    return out


def launcher_icon():
    images = []
    for size in (32, 16):
        images.append((size, size, ico_image_4bit(icon_image(size), VGA16)))
    return ico_bytes(images)


def glyph_char(column):
    """The character shown in a glyph column: the letter index for A-Z and the umlauts, the raw
    byte value elsewhere (what a piece shows when the player file could not be read)."""
    if column < 26:
        return chr(65 + column)
    named = {26: "Ä", 27: "Ö", 28: "Ü", 29: "~", 30: "⌂", 31: "·", 32: "", 127: "⌂"}
    if column in named:
        return named[column]
    return chr(column)


def draw_token(draw, x0, y0, size, colours, text):
    """A round piece with the character on it (supersampled coordinates)."""
    draw.ellipse((x0, y0, x0 + size, y0 + size), fill=colours["dark"])
    rim = size * 0.08
    draw.ellipse((x0 + rim, y0 + rim, x0 + size - rim, y0 + size - rim), fill=colours["fill"])
    draw.chord((x0 + rim * 1.6, y0 + rim * 1.6, x0 + size - rim * 1.6, y0 + size - rim * 1.6), 200, 250,
               fill=colours["light"])
    if text:
        box = size * 0.64
        f = fit_font(SANS_BOLD, text, box, box, int(size * 0.62))
        draw_centred_text(draw, (x0 + size / 2, y0 + size / 2 + size * 0.02), text, f, colours["ink"])


def player_sheet(player):
    sheet = Sprite(GLYPH * GLYPH_COLUMNS, GLYPH)
    for column in range(GLYPH_COLUMNS):
        draw_token(sheet.draw, column * GLYPH * SS, 0, GLYPH * SS - 1, PLAYER_COLOURS[player], glyph_char(column))
    return sheet.finish()


def pips_sheet():
    sheet = Sprite(PIPS_CELL * 6, PIPS_CELL * 2)
    for player in (1, 2):
        for value in range(1, 7):
            x0 = (value - 1) * PIPS_CELL + 3
            y0 = (player - 1) * PIPS_CELL + 3
            draw_die_face(sheet.draw, sheet.s(x0, y0, x0 + PIPS_CELL - 6, y0 + PIPS_CELL - 6), value,
                          PLAYER_COLOURS[player])
    return sheet.finish()


def die_button_sheet():
    w, h = BUTTON_CELL
    sheet = Sprite(w * 2, h)
    d = sheet.draw
    title = font(SANS_BOLD, 15 * SS)
    small = font(SANS_BOLD, 11 * SS)
    for player in (1, 2):
        c = PLAYER_COLOURS[player]
        x0 = (player - 1) * w
        d.rounded_rectangle(sheet.s(x0 + 1, 1, x0 + w - 1, h - 1), radius=12 * SS, fill=c["dark"])
        d.rounded_rectangle(sheet.s(x0 + 3, 3, x0 + w - 3, h - 5), radius=10 * SS, fill=c["light"])
        d.rounded_rectangle(sheet.s(x0 + 5, 6, x0 + w - 5, h - 6), radius=9 * SS, fill=c["fill"])
        icon = 32
        ix = x0 + (w - icon) / 2
        draw_die_face(d, sheet.s(ix, 9, ix + icon, 9 + icon), 5,
                      {"fill": (255, 255, 255), "light": (255, 255, 255), "dark": c["dark"]},
                      pip_colour=c["dark"], bevel=False)
        draw_centred_text(d, ((x0 + w / 2) * SS, 56 * SS), "Würfeln", title, c["ink"])
        draw_centred_text(d, ((x0 + w / 2) * SS, 73 * SS), "Spieler %d" % player, small, c["ink"])
    return sheet.finish()


def rotation(ax, ay, az):
    cx, sx = math.cos(ax), math.sin(ax)
    cy, sy = math.cos(ay), math.sin(ay)
    cz, sz = math.cos(az), math.sin(az)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(rz, mul(ry, rx))


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]

# Faces of the die: outward normal, the face's two in-plane axes, and its value; opposite faces
# add up to seven as on a real die.
CUBE_FACES = [
    ((0, 0, 1), (1, 0, 0), (0, 1, 0), 1),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0), 6),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0), 3),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0), 4),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1), 2),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1), 5),
]
LIGHT = (-0.45, -0.6, 0.66)


def draw_cube(draw, centre, half, rot, colours, front_value=None):
    """An orthographic die: the visible faces with their pips, shaded by a light from the upper
    left. front_value, when given, relabels the face turned most toward the viewer."""
    cx, cy = centre
    faces = []
    for normal, u, v, value in CUBE_FACES:
        n = apply(rot, normal)
        if n[2] <= 1e-6:
            continue
        faces.append((n[2], n, apply(rot, u), apply(rot, v), value))
    faces.sort()
    if front_value is not None:
        faces[-1] = faces[-1][:4] + (front_value,)
    base = colours["fill"]
    for _, n, u, v, value in faces:
        shade = 0.62 + 0.38 * max(0.0, sum(a * b for a, b in zip(n, LIGHT)))
        fill = tuple(min(255, int(c * shade + 40 * max(0.0, shade - 0.9))) for c in base)

        def to_screen(a, b):
            return (cx + half * (n[0] + a * u[0] + b * v[0]), cy + half * (n[1] + a * u[1] + b * v[1]))
        corners = [to_screen(a, b) for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
        draw.polygon(corners, fill=colours["dark"])
        inset = 0.9
        draw.polygon([to_screen(a * inset, b * inset) for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1))], fill=fill)
        for pa, pb in PIP_LAYOUT[value]:
            ring = [to_screen(pa * 0.5 + 0.19 * math.cos(t * math.pi / 8), pb * 0.5 + 0.19 * math.sin(t * math.pi / 8))
                    for t in range(16)]
            draw.polygon(ring, fill=(255, 255, 255))


def die_anim_sheet():
    w, h = DIE_CELL
    sheet = Sprite(w * ROLL_FRAMES, h * 4)
    for player in (1, 2):
        colours = PLAYER_COLOURS[player]
        for frame in range(ROLL_FRAMES):
            t = frame / ROLL_FRAMES
            rot = rotation(2 * math.pi * t + 0.5, 4 * math.pi * t + 0.3, 2 * math.pi * t)
            hop = 6 * abs(math.sin(4 * math.pi * t))
            centre = ((frame * w + w / 2) * SS, ((player - 1) * h + h / 2 + 3 - hop) * SS)
            draw_cube(sheet.draw, centre, 19 * SS, rot, colours)
        rest = rotation(-0.32, 0.38, 0.0)
        for value in range(1, 7):
            centre = (((value - 1) * w + w / 2) * SS, ((player + 1) * h + h / 2 + 1) * SS)
            draw_cube(sheet.draw, centre, 23 * SS, rest, colours, front_value=value)
    return sheet.finish()


def banner_sheet():
    w, h = BANNER_CELL
    sheet = Sprite(w * 3, h)
    d = sheet.draw
    big = font(SANS_BOLD, 30 * SS)
    mid = font(SANS_BOLD, 19 * SS)
    banners = [
        (BLUE, "Blaues Feld!", "Zwei Felder vor", 1),
        (RED, "Rotes Feld!", "Zwei Felder zurück", -1),
        ({"fill": (255, 222, 40), "light": (255, 246, 170), "dark": (30, 30, 30), "ink": (30, 30, 30)},
         "Achtung!", "", 0),
    ]
    for column, (c, head, line, direction) in enumerate(banners):
        x0 = column * w
        d.rounded_rectangle(sheet.s(x0 + 2, 2, x0 + w - 2, h - 2), radius=22 * SS, fill=c["dark"])
        d.rounded_rectangle(sheet.s(x0 + 7, 7, x0 + w - 7, h - 7), radius=17 * SS, fill=c["light"])
        d.rounded_rectangle(sheet.s(x0 + 11, 11, x0 + w - 11, h - 11), radius=14 * SS, fill=c["fill"])
        cx = x0 + w / 2
        if direction:
            draw_centred_text(d, (cx * SS, 42 * SS), head, big, c["ink"])
            draw_arrow(d, cx, 96, direction, c)
            draw_centred_text(d, (cx * SS, 150 * SS), line, mid, c["ink"])
        else:
            draw_star(d, cx, h / 2, 86, 62, 14, c["light"])
            draw_centred_text(d, (cx * SS, h / 2 * SS), head, font(SANS_BOLD, 34 * SS), c["ink"])
    return sheet.finish()


def draw_arrow(d, cx, cy, direction, c):
    """A double arrow: two heads pointing the way the piece goes."""
    for offset in (-28, 28):
        tip = cx + offset + 26 * direction
        back = cx + offset - 26 * direction
        pts = [(back, cy - 24), (tip, cy), (back, cy + 24), (back + 12 * direction, cy)]
        d.polygon([(x * SS, y * SS) for x, y in pts], fill=c["ink"])


def draw_star(d, cx, cy, r_out, r_in, points, fill):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.pi * i / points - math.pi / 2
        pts.append(((cx + r * math.cos(a) * 1.35) * SS, (cy + r * math.sin(a) * 0.95) * SS))
    d.polygon(pts, fill=fill)

BUTTON_EDGE = (40, 22, 8)


def winner_picture():
    w, h = WINNER_SIZE
    sheet = Sprite(w, h)
    d = sheet.draw
    d.rounded_rectangle(sheet.s(0, 0, w, h), radius=26 * SS, fill=GOLD["dark"])
    d.rounded_rectangle(sheet.s(5, 5, w - 5, h - 5), radius=22 * SS, fill=GOLD["fill"])
    # The buttons sit on the gold footer below the light panel.
    d.rounded_rectangle(sheet.s(12, 12, w - 12, 306), radius=16 * SS, fill=PLAIN["light"])
    heading = font(SERIF_BOLD, 46 * SS)
    draw_centred_text(d, ((w / 2 + 2) * SS, 62 * SS), "Gewinner!", heading, GOLD["dark"])
    draw_centred_text(d, (w / 2 * SS, 60 * SS), "Gewinner!", heading, RED["fill"])
    for cx in (70, w - 70):
        draw_cup(d, cx, 64)
    # The winner's name is drawn glyph by glyph on this plate, with a gold rim around it.
    x, y, pw, ph = NAME_PLATE
    x, y = x - WINNER_AT[0], y - WINNER_AT[1]
    d.rounded_rectangle(sheet.s(x - 4, y - 4, x + pw + 4, y + ph + 4), radius=12 * SS, fill=GOLD["fill"])
    d.rounded_rectangle(sheet.s(x, y, x + pw, y + ph), radius=9 * SS, fill=PLAIN["fill"])
    draw_centred_text(d, (w / 2 * SS, 148 * SS), "Herzlichen Glückwunsch", font(SANS_BOLD, 20 * SS), PLAIN["ink"])
    draw_centred_text(d, (w / 2 * SS, 275 * SS), "hat das Ziel erreicht!", font(SANS_BOLD, 20 * SS), PLAIN["ink"])
    img = sheet.finish()
    draw_buttons(img)
    return img


def draw_cup(d, cx, cy):
    c = GOLD
    pts = [(cx - 24, cy - 30), (cx + 24, cy - 30), (cx + 18, cy - 2), (cx + 6, cy + 8), (cx + 5, cy + 18),
           (cx + 16, cy + 24), (cx + 16, cy + 32), (cx - 16, cy + 32), (cx - 16, cy + 24), (cx - 5, cy + 18),
           (cx - 6, cy + 8), (cx - 18, cy - 2)]
    d.ellipse([v * SS for v in (cx - 34, cy - 28, cx - 12, cy - 6)], outline=c["dark"], width=4 * SS)
    d.ellipse([v * SS for v in (cx + 12, cy - 28, cx + 34, cy - 6)], outline=c["dark"], width=4 * SS)
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=c["dark"])
    inner = [(cx - 19, cy - 27), (cx + 19, cy - 27), (cx + 14, cy - 4), (cx + 3, cy + 5), (cx - 3, cy + 5),
             (cx - 14, cy - 4)]
    d.polygon([(x * SS, y * SS) for x, y in inner], fill=c["fill"])
    d.polygon([(x * SS, y * SS) for x, y in [(cx - 13, cy - 24), (cx - 5, cy - 24), (cx - 9, cy - 4)]], fill=c["light"])


def draw_buttons(img):
    """The end menu's buttons cover exactly the window rectangles the game tests for a click, so
    they are drawn square and unsmoothed at their edges."""
    d = ImageDraw.Draw(img)
    for (x, y, bw, bh), label, fill in [(NEW_GAME_BUTTON, "Neues Spiel", (46, 128, 60)),
                                         (QUIT_BUTTON, "Beenden", (176, 40, 40))]:
        x0, y0 = x - WINNER_AT[0], y - WINNER_AT[1]
        x1, y1 = x0 + bw - 1, y0 + bh - 1
        d.rectangle((x0, y0, x1, y1), fill=BUTTON_EDGE)
        d.rectangle((x0 + 2, y0 + 2, x1 - 2, y1 - 2), fill=tuple(min(255, v + 60) for v in fill))
        d.rectangle((x0 + 4, y0 + 4, x1 - 2, y1 - 2), fill=fill)
        text_layer = Image.new("RGBA", (bw * SS, bh * SS), (0, 0, 0, 0))
        td = ImageDraw.Draw(text_layer)
        lines = label.split()
        f = fit_font(SANS_BOLD, max(lines, key=len), (bw - 14) * SS, 20 * SS, 16 * SS)
        for i, line in enumerate(lines):
            cy = bh * SS / 2 + SS + (i - (len(lines) - 1) / 2) * 18 * SS
            draw_centred_text(td, (bw * SS / 2 + SS, cy), line, f, (255, 255, 255, 255))
        text = shrink(text_layer, bw, bh)
        img.paste(text.convert("RGB"), (x0, y0), text)


def field_kind(index):
    if index == START:
        return "start"
    if index == GOAL:
        return "goal"
    if index in RED_FIELDS:
        return "red"
    if index in BLUE_FIELDS:
        return "blue"
    return "plain"

KIND_COLOURS = {"start": GOLD, "goal": GOLD, "red": RED, "blue": BLUE, "plain": PLAIN}


def field_plate(index):
    x, y = TRACK[index]
    return (x, y + FIELD_TOP, x + FIELD_W - 1, y + FIELD_BOTTOM)


def parchment(w, h):
    rng = random.Random(1987)
    noise = Image.frombytes("L", (80, 60), bytes(rng.randrange(256) for _ in range(80 * 60)))
    noise = noise.resize((w, h), Image.BICUBIC)
    fine = Image.frombytes("L", (w // 2, h // 2), bytes(rng.randrange(256) for _ in range(w * h // 4)))
    fine = fine.resize((w, h), Image.BILINEAR)
    base = Image.new("RGB", (w, h), (226, 204, 160))
    dark = Image.new("RGB", (w, h), (196, 168, 120))
    img = Image.composite(dark, base, noise.point(lambda v: int(v * 0.55)))
    img = Image.composite(Image.new("RGB", (w, h), (160, 130, 90)), img, fine.point(lambda v: max(0, v - 200)))
    return img


def board():
    W, H = 800, 600
    img = parchment(W, H).resize((W * SS, H * SS), Image.BICUBIC)
    d = ImageDraw.Draw(img)

    def S(*v):
        return [a * SS for a in v]

    # Vignette frame around the whole board.
    for i in range(10):
        shade = (120 - i * 6, 88 - i * 4, 52 - i * 3)
        d.rectangle(S(i, i, W - 1 - i, H - 1 - i), outline=shade, width=SS)

    title = font(SERIF_BOLD, 36 * SS)
    draw_centred_text(d, ((W / 2 + 2) * SS, 32 * SS), "MOX ~ Das Tolomax", title, (120, 84, 40))
    draw_centred_text(d, (W / 2 * SS, 30 * SS), "MOX ~ Das Tolomax", title, (176, 24, 34))

    # The road joining the fields in order of play, under the plates.
    centres = [(x + FIELD_W / 2, y + (FIELD_TOP + FIELD_BOTTOM) / 2) for x, y in TRACK]
    for a, b in zip(centres, centres[1:]):
        d.line(S(*a, *b), fill=(128, 92, 52), width=22 * SS)
    for a, b in zip(centres, centres[1:]):
        d.line(S(*a, *b), fill=(196, 160, 108), width=14 * SS)
    for a, b in zip(centres, centres[1:]):
        draw_step_arrow(d, a, b)

    number_font = font(SANS_BOLD, 14 * SS)
    note_font = font(SANS_BOLD, 11 * SS)
    for index in range(len(TRACK)):
        draw_field(d, index, number_font, note_font)

    draw_side_panel(d)
    draw_die_lane(d)
    motto = font(SERIF_BOLD, 15 * SS)
    for i, line in enumerate(["Wer zuerst", "ins Ziel kommt,", "gewinnt!"]):
        draw_centred_text(d, (512 * SS, (428 + i * 19) * SS), line, motto, (120, 78, 36))
    # A seal rather than more dice in the corner, so nothing there passes for the rolled die.
    draw_seal(d, 736, 540, 44)
    return img.resize((W, H), Image.LANCZOS)


def draw_seal(d, cx, cy, r):
    pts = []
    for i in range(48):
        rr = r if i % 2 == 0 else r - 4
        t = math.pi * i / 24
        pts.append(((cx + rr * math.cos(t)) * SS, (cy + rr * math.sin(t)) * SS))
    d.polygon(pts, fill=GOLD["dark"])
    d.ellipse([v * SS for v in (cx - r + 7, cy - r + 7, cx + r - 7, cy + r - 7)], fill=GOLD["fill"])
    d.ellipse([v * SS for v in (cx - r + 11, cy - r + 11, cx + r - 11, cy + r - 11)], outline=GOLD["light"], width=SS)
    draw_centred_text(d, (cx * SS, cy * SS), "MOX", font(SERIF_BOLD, 20 * SS), RED["fill"])


def draw_step_arrow(d, a, b):
    """A small arrowhead halfway between two fields, pointing the way of play."""
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    pts = [(mx + dx * 8, my + dy * 8), (mx - dx * 6 - dy * 8, my - dy * 6 + dx * 8),
           (mx - dx * 6 + dy * 8, my - dy * 6 - dx * 8)]
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=(96, 64, 30))


def draw_field(d, index, number_font, note_font):
    x0, y0, x1, y1 = field_plate(index)
    x, y = TRACK[index]
    kind = field_kind(index)
    c = KIND_COLOURS[kind]

    def S(*v):
        return [a * SS for a in v]

    d.rounded_rectangle(S(x0 + 2, y0 + 3, x1 + 2, y1 + 3), radius=9 * SS, fill=(120, 92, 56))
    d.rounded_rectangle(S(x0, y0, x1, y1), radius=9 * SS, fill=c["dark"])
    d.rounded_rectangle(S(x0 + 2, y0 + 2, x1 - 2, y1 - 2), radius=7 * SS, fill=c["fill"])
    if kind == "goal":
        for i in range(12):
            for j in range(2):
                if (i + j) % 2 == 0:
                    cx = x0 + 4 + i * 7.67
                    d.rectangle(S(cx, y0 + 4 + j * 8, cx + 7.67, y0 + 12 + j * 8), fill=(40, 30, 20))
        d.rounded_rectangle(S(x0 + 30, y0 + 4, x1 - 30, y0 + 20), radius=4 * SS, fill=c["fill"])
        draw_centred_text(d, S(x + 50, y0 + 12), "ZIEL", note_font, c["ink"])
    elif kind == "start":
        draw_centred_text(d, S(x + 50, y0 + 12), "START", number_font, c["ink"])
    else:
        badge = (x0 + 5, y0 + 4, x0 + 25, y0 + 20)
        d.rounded_rectangle(S(*badge), radius=6 * SS, fill=c["light"] if kind == "plain" else (255, 255, 255))
        draw_centred_text(d, S(x0 + 15, y0 + 12), str(index), number_font,
                          c["ink"] if kind == "plain" else c["dark"])
        note = {"red": "2 zurück", "blue": "2 vor"}.get(kind)
        if note:
            draw_centred_text(d, S(x0 + 62, y0 + 12), note, note_font, c["ink"])
    # Sockets where the two pieces stand.
    for px in (x + 15, x + 55):
        d.ellipse(S(px, y + 40, px + 29, y + 69), fill=c["dark"])
        d.ellipse(S(px + 1.5, y + 41.5, px + 27.5, y + 67.5), fill=c["light"] if kind != "plain" else (236, 222, 190))


def draw_socket(d, rect, label):
    x, y, w, h = rect
    m = 8
    d.rounded_rectangle([v * SS for v in (x - m - 2, y - m - 2, x + w + m + 1, y + h + m + 1)], radius=16 * SS,
                        fill=(88, 58, 30))
    d.rounded_rectangle([v * SS for v in (x - m + 2, y - m + 2, x + w + m - 3, y + h + m - 3)], radius=12 * SS,
                        fill=(62, 40, 20))
    draw_centred_text(d, ((x + w / 2) * SS, (y - m - 14) * SS), label, font(SANS_BOLD, 15 * SS), (90, 56, 26))


def draw_side_panel(d):
    x0, y0, x1, y1 = 596, 66, 786, 476
    d.rounded_rectangle([v * SS for v in (x0, y0, x1, y1)], radius=14 * SS, fill=(150, 110, 66))
    d.rounded_rectangle([v * SS for v in (x0 + 3, y0 + 3, x1 - 3, y1 - 3)], radius=11 * SS, fill=(214, 186, 140))
    legend_font = font(SANS_BOLD, 12 * SS)
    rows = [(PLAYER_COLOURS[1], "Spieler 1", True), (PLAYER_COLOURS[2], "Spieler 2", True),
            (RED, "2 Felder zurück", False), (BLUE, "2 Felder vor", False)]
    for i, (c, text, token) in enumerate(rows):
        cy = 84 + i * 21
        if token:
            d.ellipse([v * SS for v in (612, cy - 9, 630, cy + 9)], fill=c["dark"])
            d.ellipse([v * SS for v in (614, cy - 7, 628, cy + 7)], fill=c["fill"])
        else:
            d.rounded_rectangle([v * SS for v in (610, cy - 8, 632, cy + 8)], radius=3 * SS, fill=c["dark"])
            d.rounded_rectangle([v * SS for v in (612, cy - 6, 630, cy + 6)], radius=2 * SS, fill=c["fill"])
        l, t, r, b = d.textbbox((0, 0), text, font=legend_font)
        d.text((642 * SS, cy * SS - (t + b) / 2), text, font=legend_font, fill=(60, 36, 16))
    draw_socket(d, DIE_BUTTON, "Am Zug")
    draw_socket(d, PIPS_PANEL, "Gewürfelt")


def draw_die_lane(d):
    x, y, w, h = DIE_LANE
    d.rounded_rectangle([v * SS for v in (x + 6, y - 6, x + w + 10, y + h + 6)], radius=14 * SS, fill=(92, 60, 30))
    d.rounded_rectangle([v * SS for v in (x + 10, y - 2, x + w + 6, y + h + 2)], radius=11 * SS, fill=(40, 88, 76))
    # Fine felt lines along the lane.
    for i in range(1, 6):
        yy = y - 2 + i * (h + 4) / 6
        d.line([v * SS for v in (x + 16, yy, x + w, yy)], fill=(46, 98, 85), width=SS)


def coords_text(indices):
    return "".join("%d %d\n" % TRACK[i] for i in indices).encode("ascii")


# The desktop's icon sizes; the game's window carries the 32-pixel one.
DESKTOP_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# The sizes a phone installs the browser game with.
WEB_ICON_SIZES = (192, 512)


def game_icon(size):
    """The game's desktop icon, RGBA: a red tile with a green and an orange die, and "MOX" over
    them where there is room for it."""
    img, d = layer(size, size)
    s = size * SS
    m = s * 0.03
    d.rounded_rectangle((m, m, s - m, s - m), radius=s * 0.18, fill=RED["dark"])
    e = m + s * 0.035
    d.rounded_rectangle((e, e, s - e, s - e), radius=s * 0.15, fill=RED["fill"])
    if size >= 48:
        f = fit_font(SERIF_BOLD, "MOX", s * 0.78, s * 0.3, int(s * 0.4))
        draw_centred_text(d, (s / 2, s * 0.3), "MOX", f, GOLD["fill"], stroke=max(SS, s // 64),
                          stroke_fill=RED["dark"])
        green, orange = (s * 0.13, s * 0.5, s * 0.47, s * 0.84), (s * 0.53, s * 0.5, s * 0.87, s * 0.84)
    else:
        green, orange = (s * 0.12, s * 0.12, s * 0.6, s * 0.6), (s * 0.4, s * 0.4, s * 0.88, s * 0.88)
    draw_die_face(d, green, 5, PLAYER_COLOURS[1], bevel=size >= 32)
    draw_die_face(d, orange, 3, PLAYER_COLOURS[2], pip_colour=PLAYER_COLOURS[2]["ink"], bevel=size >= 32)
    return shrink(img, size, size)


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def window_icon():
    """The 32-pixel icon as an 8-bit picture for SDL: palette entry 0 is the transparent
    surround, the others the icon's colours."""
    rgba = game_icon(32)
    opaque = rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    colours = rgba.convert("RGB").quantize(colors=255, dither=Image.Dither.NONE)
    out = Image.new("P", rgba.size, 0)
    out.putpalette(list(KEY) + colours.getpalette()[:255 * 3])
    shifted = colours.point(lambda i: i + 1)
    out.paste(shifted, mask=opaque)
    return out


def maskable_icon(size):
    """The icon on a tile filling the whole square, its drawing inside the middle 80 % that a
    phone's mask of any shape keeps."""
    tile = Image.new("RGBA", (size, size), RED["dark"] + (255,))
    inner = round(size * 0.76)
    icon = game_icon(inner)
    at = (size - inner) // 2
    tile.alpha_composite(icon, (at, at))
    return tile.convert("RGB")


def write_game_icons(out):
    for size in DESKTOP_ICON_SIZES + WEB_ICON_SIZES:
        out("dist/icons/mox-%d.png" % size, png_bytes(game_icon(size)))
    out("dist/icons/mox-maskable-512.png", png_bytes(maskable_icon(512)))
    out("dist/icons/window-icon.bmp", bmp_bytes_8(window_icon()))


def generate(root):
    def out(name, data):
        write_file(os.path.join(root, name), data)
    out("launcher/res/background.bmp", bmp_bytes_8(launcher_background()))
    out("launcher/res/launcher.ico", launcher_icon())
    out("data/coords.dat", coords_text(range(len(TRACK))))
    out("data/coords-rot.dat", coords_text(RED_FIELDS))
    out("data/coords-blau.dat", coords_text(BLUE_FIELDS))
    write_jpeg(os.path.join(root, "gfx/map.JPG"), board())
    out("gfx/wuerfelaugen.bmp", bmp_bytes_24(pips_sheet()))
    out("gfx/wuerfel.bmp", bmp_bytes_24(die_button_sheet()))
    out("gfx/player1.bmp", bmp_bytes_24(player_sheet(1)))
    out("gfx/player2.bmp", bmp_bytes_24(player_sheet(2)))
    out("gfx/RotBlauFeld.bmp", bmp_bytes_24(banner_sheet()))
    out("gfx/wuerfelani.bmp", bmp_bytes_24(die_anim_sheet()))
    out("gfx/gewinner.bmp", bmp_bytes_24(winner_picture()))
    write_game_icons(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=here, help="root folder to write into (default: the source tree)")
    args = parser.parse_args(argv)
    generate(args.out)
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
