#!/usr/bin/python3
"""Compiles the launcher's resource script (.rc) into a C++ source of tables the window layer
reads: dialog templates, strings, and the bitmap and icons as pixels.

It reads the script line by line, one statement a line, as the launcher's script is written:
#include of a header of #defines, #pragma code_page(1252), LANGUAGE, DIALOGEX with STYLE,
EXSTYLE, CLASS, CAPTION and FONT and the controls EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON and
CTEXT, BITMAP and ICON (uncompressed, 4 or 8 bits a pixel), and STRINGTABLE. Anything else
(VERSIONINFO too: nothing here reads version data) is an error naming its file and line. It
needs nothing beyond Python's standard library.

Usage: rc_compile.py SCRIPT.rc OUTPUT.cpp [DEPFILE]
"""

import os
import re
import struct
import sys

# The Windows names the script uses. Of the styles, the layer reads a control's WS_DISABLED
# and WS_TABSTOP; the others are checked here but not read.
NAMES = {
    "WS_POPUP": 0x80000000, "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000,
    "WS_CAPTION": 0x00C00000, "WS_SYSMENU": 0x00080000, "WS_TABSTOP": 0x00010000,
    "WS_EX_APPWINDOW": 0x00040000, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "ES_AUTOHSCROLL": 0x0080, "IDOK": 1, "IDC_STATIC": -1, "LANG_GERMAN": 0x07,
    "SUBLANG_GERMAN": 0x01, "SC_CLOSE": 0xF060,
}

# Control statements: their kind in the layer, whether they carry a text, and the style they
# imply (an edit field and a button are tab stops).
CONTROLS = {
    "EDITTEXT": ("Edit", False, NAMES["WS_TABSTOP"]),
    "PUSHBUTTON": ("Button", True, NAMES["WS_TABSTOP"]),
    "DEFPUSHBUTTON": ("Button", True, NAMES["WS_TABSTOP"]),
    "CTEXT": ("Text", True, 0),
}

# A statement: its first word, an optional string, and what follows them (after a comma).
STATEMENT = re.compile(r'(\S+)\s*(?:"([^"]*)"\s*)?,?\s*(.*)')


class RcError(Exception):
    pass


class Script:
    """The script's statements, each with its file and line, and the names its header defines.
    Texts stay Windows-1252 bytes: the script is read as Latin-1, one character a byte."""

    def __init__(self, path):
        self.folder = os.path.dirname(os.path.abspath(path))
        self.names = dict(NAMES)
        self.dependencies = []
        self.lines = []
        self.read(path)
        self.pos = 0

    def read(self, path):
        self.dependencies.append(path)
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").split("\n")
        for number, line in enumerate(lines, 1):
            where, line = "%s:%d" % (path, number), line.strip()
            include = re.fullmatch(r'#include\s+"([^"]+)"', line)
            define = re.fullmatch(r"#define\s+(\w+)\s+(0[xX][0-9a-fA-F]+|\d+)", line)
            if include:
                header = os.path.join(self.folder, include.group(1))
                if not os.path.exists(header):
                    raise RcError("%s: cannot find %s" % (where, include.group(1)))
                self.read(header)
            elif define:
                self.names[define.group(1)] = int(define.group(2), 0)
            elif line.startswith("#") and line not in ("#pragma once", "#pragma code_page(1252)"):
                raise RcError("%s: unsupported preprocessor line: %s" % (where, line))
            elif line.count('"') % 2:
                raise RcError("%s: string without its closing quote" % where)
            elif line and not line.startswith(("#", "//")):
                self.lines.append((where, line))

    def error(self, message):
        raise RcError("%s: %s" % (self.lines[self.pos - 1][0], message))

    def peek(self):
        return self.lines[self.pos][1] if self.pos < len(self.lines) else None

    def next(self, expected):
        """The next statement: its first word, its string (bytes) or None, and the rest."""
        if self.peek() is None:
            self.error("unexpected end of script, expected %s" % expected)
        self.pos += 1
        word, text, rest = STATEMENT.fullmatch(self.lines[self.pos - 1][1]).groups()
        return word, None if text is None else text.encode("latin-1"), rest

    def number(self, text):
        """A number or a defined name, or several joined by |."""
        value = 0
        for part in text.split("|"):
            part = part.strip()
            if re.fullmatch(r"(0[xX][0-9a-fA-F]+|\d+)L?", part):
                value |= int(part.rstrip("L"), 0)
            elif part in self.names:
                value |= self.names[part]
            else:
                self.error("unknown name %s" % part if part else "expected a number")
        return value

    def numbers(self, text, *counts):
        """The comma-separated values of `text`, as many as one of `counts` says."""
        values = text.split(",") if text else []
        if len(values) not in counts:
            self.error("expected %d values, not %d" % (counts[0], len(values)))
        return [self.number(value) for value in values]

    def block(self):
        """The statements up to the END that closes the BEGIN that must come next."""
        if self.next("BEGIN")[0] != "BEGIN":
            self.error("expected BEGIN")
        while True:
            statement = self.next("END")
            if statement[0] == "END":
                return
            yield statement


def dialog_units(font_points):
    """A dialog unit in pixels at 96 dpi, across and down, for the dialog's font: with an
    8-point font, 4 x 8 units are 6 x 13 pixels (the font's line height). The layer and the
    page both place their controls by these."""
    return 1.5 * font_points / 8, 1.625 * font_points / 8


def dialog(script, res_id, rest):
    d = {"id": res_id, "rect": script.numbers(rest, 4), "class": b"", "caption": b"", "font": 8,
         "controls": []}
    while script.peek() not in (None, "BEGIN"):
        option, text, rest = script.next("BEGIN")
        if option in ("STYLE", "EXSTYLE"):
            script.number(rest)
        elif option in ("CAPTION", "CLASS") and text is not None:
            d[option.lower()] = text
        elif option == "FONT":
            d["font"] = script.number(rest.split(",")[0])
        else:
            script.error("unsupported dialog option %s" % option)
    d["units"] = dialog_units(d["font"])
    for statement, text, rest in script.block():
        if statement not in CONTROLS:
            script.error("unsupported control statement %s" % statement)
        kind, has_text, style = CONTROLS[statement]
        if has_text != (text is not None):
            script.error("%s %s a text" % (statement, "needs" if has_text else "takes no"))
        res, x, y, cx, cy, *more = script.numbers(rest, 5, 6)
        d["controls"].append((kind, text or b"", res, x, y, cx, cy, style | sum(more)))
    return d


def dib(data, start, rows_at, height):
    """The pixels of an uncompressed device-independent bitmap with a colour table (4 or 8
    bits a pixel) whose header lies at `start` and whose rows, bottom row first and each
    padded to four bytes, at `rows_at` (None: right after the colour table). Returns the
    pixels as RGB bytes, row by row from the top, and where the rows end."""
    size, width, _, _, bits, compression, _, _, _, used = struct.unpack_from("<IiiHHIIiiI", data, start)
    if compression or bits not in (4, 8) or width <= 0 or height <= 0:
        raise ValueError("%d bits a pixel, compression %d: not read here" % (bits, compression))
    table = start + size
    palette = [data[i:i + 3][::-1] for i in range(table, table + 4 * (used or 1 << bits), 4)]
    rows_at = table + 4 * len(palette) if rows_at is None else rows_at
    stride = (width * bits + 31) // 32 * 4
    rows = [b"".join(palette[bit_field(data, rows_at + y * stride, x, bits)] for x in range(width))
            for y in reversed(range(height))]
    return rows, rows_at + height * stride


def bit_field(data, row_at, x, bits):
    """Pixel x of a row of `bits`-bit fields, the leftmost in the highest bits of a byte."""
    return data[row_at + x * bits // 8] >> (8 - bits - x * bits % 8) & (1 << bits) - 1


def read_bmp(data):
    if data[:2] != b"BM":
        return None
    rows, _ = dib(data, 14, struct.unpack_from("<I", data, 10)[0], struct.unpack_from("<i", data, 22)[0])
    return [((len(rows[0]) // 3, len(rows)), b"".join(rows), 3)]


def read_ico(data):
    """Each image with its AND mask as alpha (a set bit is transparent), largest first."""
    if data[:4] != b"\0\0\1\0":
        return None
    images = []
    for entry in range(struct.unpack_from("<H", data, 4)[0]):
        start = struct.unpack_from("<I", data, 18 + 16 * entry)[0]
        rows, mask_at = dib(data, start, None, struct.unpack_from("<i", data, start + 8)[0] // 2)
        width, stride = len(rows[0]) // 3, (len(rows[0]) // 3 + 31) // 32 * 4
        pixels = b"".join(row[3 * x:3 * x + 3] + (b"\0" if bit_field(data, mask_at + y * stride, x, 1) else b"\xff")
                          for y, row in zip(reversed(range(len(rows))), rows) for x in range(width))
        images.append(((width, len(rows)), pixels, 4))
    return sorted(images, key=lambda image: image[0], reverse=True)


def pictures(script, kind, name, res_id):
    """The pictures a BITMAP or ICON statement names, decoded here so that the program holds
    plain pixels: RGB for a bitmap, RGBA per size for an icon."""
    path = os.path.join(script.folder, name)
    try:
        with open(path, "rb") as f:
            images = (read_bmp if kind == "BITMAP" else read_ico)(f.read())
    except (OSError, ValueError, IndexError, struct.error) as e:
        script.error("cannot read %s: %s" % (name, e))
    if images is None:
        script.error("%s is not a %s file" % (name, "BMP" if kind == "BITMAP" else "ICO"))
    script.dependencies.append(path)
    return [(res_id, size, pixels, depth) for size, pixels, depth in images]


def parse(script):
    result = {"dialogs": [], "strings": {}, "BITMAP": [], "ICON": []}
    while script.peek() is not None:
        first, _, rest = script.next("a resource")
        if first == "LANGUAGE":
            script.numbers(rest, 2)
        elif first == "STRINGTABLE":
            for sid, text, _ in script.block():
                sid = script.number(sid)
                if sid in result["strings"]:
                    script.error("string %d defined twice" % sid)
                result["strings"][sid] = text or b""
        else:
            res_id = script.number(first)
            kind, _, rest = rest.partition(" ")
            file_name = re.fullmatch(r'"([^"]+)"', rest.strip())
            if kind == "DIALOGEX":
                result["dialogs"].append(dialog(script, res_id, rest))
            elif kind in ("BITMAP", "ICON") and file_name:
                result[kind] += pictures(script, kind, file_name.group(1), res_id)
            else:
                script.error("unsupported resource type %s" % kind)
    return result


def c_string(data):
    # Every byte outside printable ASCII as an octal escape, which never swallows a digit after it.
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F and b not in b'"\\?' else "\\%03o" % b
                         for b in data) + '"'


def emit(result, source):
    out = ["// Generated by platform/rc_compile.py from %s; do not edit." % os.path.basename(source),
           '#include "resources.h"', "", "namespace winlayer {", "namespace {", ""]
    for d in result["dialogs"]:
        out.append("const ControlTemplate dialog%dControls[] = {" % d["id"])
        for kind, text, res, x, y, cx, cy, style in d["controls"]:
            out.append("    {ControlKind::%s, %s, %d, {%d, %d, %d, %d}, 0x%08Xu}," % (
                kind, c_string(text), res, x, y, cx, cy, style & 0xFFFFFFFF))
        out.append("};")
    for i, (res, size, data, depth) in enumerate(result["BITMAP"] + result["ICON"]):
        out.append("const unsigned char picture%d[] = {" % i)
        out += ["    " + ",".join(str(b) for b in data[k:k + 32]) + "," for k in range(0, len(data), 32)]
        out.append("};")
    out += ["", "}  // namespace", "", "const DialogTemplate dialogs[] = {"]
    for d in result["dialogs"]:
        out.append("    {%d, {%d, %d, %d, %d}, %s, %s, %d, {%r, %r}, dialog%dControls, %d}," % (
            d["id"], *d["rect"], c_string(d["class"]), c_string(d["caption"]), d["font"],
            *d["units"], d["id"], len(d["controls"])))
    out.append("    {0, {}, nullptr, nullptr, 0, {}, nullptr, 0},")
    out += ["};", "", "const StringResource strings[] = {"]
    out += ["    {%d, %s}," % (sid, c_string(text)) for sid, text in sorted(result["strings"].items())]
    out += ["    {0, nullptr},", "};"]
    first = 0
    for kind, table in (("BITMAP", "bitmaps"), ("ICON", "icons")):
        out += ["", "const Picture %s[] = {" % table]
        for i, (res, size, data, depth) in enumerate(result[kind], first):
            out.append("    {%d, %d, %d, %d, picture%d}," % (res, size[0], size[1], depth, i))
        out += ["    {0, 0, 0, 0, nullptr},", "};"]
        first += len(result[kind])
    out += ["", "}  // namespace winlayer", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__.split("\n\n")[-1].strip() + "\n")
        return 2
    source, output = argv[1], argv[2]
    try:
        script = Script(source)
        text = emit(parse(script), source)
    except (RcError, OSError) as e:
        sys.stderr.write("rc_compile: %s\n" % e)
        return 1
    # Written aside and renamed, so a failed run never leaves half a source behind.
    with open(output + ".tmp", "w", encoding="ascii") as f:
        f.write(text)
    os.replace(output + ".tmp", output)
    if len(argv) == 4:
        with open(argv[3], "w") as f:
            f.write("%s: %s\n" % (output, " ".join(p.replace(" ", "\\ ") for p in script.dependencies)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
