#!/usr/bin/python3
"""Compiles the launcher's resource script (.rc) into a C++ source of tables the window layer
reads: dialog templates, strings, and the bitmap and icons as pixels.

It reads exactly the part of the script language the launcher's script uses: #include of a
header of #defines, #pragma code_page(1252), LANGUAGE, DIALOGEX with CLASS, STYLE, EXSTYLE,
CAPTION and FONT and the controls EDITTEXT, PUSHBUTTON, DEFPUSHBUTTON and CTEXT, ICON,
BITMAP, STRINGTABLE, and VERSIONINFO, which is skipped (nothing here reads version data).
Anything else is an error naming its file and line.

Usage: rc_compile.py SCRIPT.rc OUTPUT.cpp [DEPFILE]
"""

import os
import re
import sys

from PIL import Image

# The Windows names the script uses. Of the styles, the layer reads a control's WS_DISABLED
# and WS_TABSTOP and a button's BS_DEFPUSHBUTTON; the others are checked here but not read.
NAMES = {
    "WS_POPUP": 0x80000000, "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000,
    "WS_CAPTION": 0x00C00000, "WS_SYSMENU": 0x00080000, "WS_TABSTOP": 0x00010000,
    "WS_EX_APPWINDOW": 0x00040000, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "ES_AUTOHSCROLL": 0x0080, "BS_DEFPUSHBUTTON": 0x0001,
    "IDOK": 1, "IDC_STATIC": -1, "LANG_GERMAN": 0x07, "SUBLANG_GERMAN": 0x01, "SC_CLOSE": 0xF060,
}

# Control statements: their kind in the layer, whether they carry a text, and the styles they
# imply that the layer reads (an edit field and a button are tab stops, a CTEXT is centred
# as every text of the layer is).
CONTROLS = {
    "EDITTEXT": ("Edit", False, NAMES["WS_TABSTOP"]),
    "PUSHBUTTON": ("Button", True, NAMES["WS_TABSTOP"]),
    "DEFPUSHBUTTON": ("Button", True, NAMES["WS_TABSTOP"] | NAMES["BS_DEFPUSHBUTTON"]),
    "CTEXT": ("Text", True, 0),
}

TOKEN = re.compile(rb'\s+|//.*|"(?P<string>[^"]*)"|(?P<open>")|(?P<number>0[xX][0-9a-fA-F]+|\d+)L?'
                   rb'|(?P<word>[A-Za-z_]\w*)|(?P<punct>[,|])|(?P<bad>.)')
VALUE = {"string": bytes, "number": lambda text: int(text, 0), "word": bytes.decode, "punct": bytes.decode}


class RcError(Exception):
    pass


class Script:
    """The script's tokens, each with its file and line, and the names its header defines."""

    def __init__(self, path):
        self.folder = os.path.dirname(os.path.abspath(path))
        self.names = dict(NAMES)
        self.dependencies = []
        self.tokens = []
        self.pos = 0
        self.read(path)

    def read(self, path):
        self.dependencies.append(path)
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        for number, line in enumerate(lines, 1):
            where = "%s:%d" % (path, number)
            if line.strip().startswith(b"#"):
                self.directive(line.strip().decode("cp1252"), where)
                continue
            for m in TOKEN.finditer(line.rstrip(b"\r")):
                kind = m.lastgroup
                if kind == "open":
                    raise RcError("%s: string without its closing quote" % where)
                if kind == "bad":
                    raise RcError("%s: unexpected character %r" % (where, m.group()))
                if kind:
                    self.tokens.append((kind, VALUE[kind](m.group(kind)), where))

    def directive(self, text, where):
        include = re.fullmatch(r'#include\s+"([^"]+)"', text)
        define = re.fullmatch(r"#define\s+(\w+)\s+(0[xX][0-9a-fA-F]+|\d+)", text)
        if include:
            header = os.path.join(self.folder, include.group(1))
            if not os.path.exists(header):
                raise RcError("%s: cannot find %s" % (where, include.group(1)))
            self.read(header)
        elif define:
            self.names[define.group(1)] = int(define.group(2), 0)
        elif text not in ("#pragma once", "#pragma code_page(1252)"):
            raise RcError("%s: unsupported preprocessor line: %s" % (where, text))

    def error(self, message):
        where = self.tokens[min(self.pos, len(self.tokens)) - 1][2] if self.tokens else "script"
        raise RcError("%s: %s" % (where, message))

    def next(self, expected):
        if self.pos >= len(self.tokens):
            self.error("unexpected end of script, expected %s" % expected)
        self.pos += 1
        return self.tokens[self.pos - 1]

    def at(self, value):
        return self.pos < len(self.tokens) and self.tokens[self.pos][1] == value

    def skip(self, value):
        if self.at(value):
            self.pos += 1
            return True
        return False

    def word(self):
        kind, value, _ = self.next("a keyword")
        if kind != "word":
            self.error("expected a keyword, not %r" % (value,))
        return value

    def string(self):
        kind, value, _ = self.next("a string")
        if kind != "string":
            self.error("expected a string")
        return value

    def number(self):
        """A number or a defined name, joined by | to others."""
        value = 0
        while True:
            kind, token, _ = self.next("a number")
            if kind == "word" and token in self.names:
                token = self.names[token]
            elif kind != "number":
                self.error("unknown name %s" % token if kind == "word" else "expected a number")
            value |= token
            if not self.skip("|"):
                return value

    def numbers(self, count):
        values = [self.number()]
        for _ in range(count - 1):
            self.skip(",")
            values.append(self.number())
        return values

    def begin(self):
        if self.word() != "BEGIN":
            self.error("expected BEGIN")

    def end(self):
        return self.skip("END")


def dialog(script, res_id):
    d = {"id": res_id, "rect": script.numbers(4), "class": b"", "caption": b"", "font": 8, "controls": []}
    while not script.at("BEGIN"):
        option = script.word()
        if option in ("STYLE", "EXSTYLE"):
            script.number()
        elif option in ("CAPTION", "CLASS"):
            d[option.lower()] = script.string()
        elif option == "FONT":
            d["font"] = script.number()
            script.skip(",")
            script.string()
            script.skip(",")
            script.numbers(3)  # weight, italic, character set
        else:
            script.error("unsupported dialog option %s" % option)
    script.begin()
    while not script.end():
        statement = script.word()
        if statement not in CONTROLS:
            script.error("unsupported control statement %s" % statement)
        kind, has_text, style = CONTROLS[statement]
        text = script.string() if has_text else b""
        script.skip(",")
        res, x, y, cx, cy = script.numbers(5)
        if script.skip(","):
            style |= script.number()
        d["controls"].append((kind, text, res, x, y, cx, cy, style))
    return d


def pixels(script, kind, res_id):
    """The picture a BITMAP or ICON statement names, decoded here (PIL reads both formats) so
    that the program holds plain pixels: RGB for a bitmap, RGBA per size for an icon."""
    name = script.string().decode("cp1252")
    path = os.path.join(script.folder, name)
    try:
        picture = Image.open(path)
    except OSError as e:
        script.error("cannot read %s: %s" % (name, e))
    if picture.format != kind:
        script.error("%s is not a %s file" % (name, kind))
    script.dependencies.append(path)
    if kind == "BMP":
        return [(res_id, picture.size, picture.convert("RGB").tobytes(), 3)]
    images = []
    for size in sorted(picture.info["sizes"], reverse=True):
        picture.size = size
        images.append((res_id, size, picture.convert("RGBA").tobytes(), 4))
    return images


def parse(script):
    result = {"dialogs": [], "strings": {}, "bitmaps": [], "icons": []}
    while script.pos < len(script.tokens):
        kind, first, _ = script.next("a resource")
        if first == "LANGUAGE":
            script.numbers(2)
        elif first == "STRINGTABLE":
            script.begin()
            while not script.end():
                sid = script.number()
                if sid in result["strings"]:
                    script.error("string %d defined twice" % sid)
                script.skip(",")
                result["strings"][sid] = script.string()
        else:
            res_id = first if kind == "number" else script.names.get(first)
            if not isinstance(res_id, int):
                script.error("expected a resource id, not %r" % (first,))
            kind = script.word()
            if kind == "DIALOGEX":
                result["dialogs"].append(dialog(script, res_id))
            elif kind == "BITMAP":
                result["bitmaps"] += pixels(script, "BMP", res_id)
            elif kind == "ICON":
                result["icons"] += pixels(script, "ICO", res_id)
            elif kind == "VERSIONINFO":
                while not script.at("BEGIN"):
                    script.next("BEGIN")
                depth = 0
                while True:
                    token = script.next("END")[1]
                    depth += {"BEGIN": 1, "END": -1}.get(token, 0)
                    if depth == 0:
                        break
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
    for i, (res, size, data, depth) in enumerate(result["bitmaps"] + result["icons"]):
        out.append("const unsigned char picture%d[] = {" % i)
        out += ["    " + ",".join(str(b) for b in data[k:k + 32]) + "," for k in range(0, len(data), 32)]
        out.append("};")
    out += ["", "}  // namespace", "", "const DialogTemplate dialogs[] = {"]
    for d in result["dialogs"]:
        out.append("    {%d, {%d, %d, %d, %d}, %s, %s, %d, dialog%dControls, %d}," % (
            d["id"], *d["rect"], c_string(d["class"]), c_string(d["caption"]), d["font"], d["id"],
            len(d["controls"])))
    out.append("    {0, {}, nullptr, nullptr, 0, nullptr, 0},")
    out += ["};", "", "const StringResource strings[] = {"]
    out += ["    {%d, %s}," % (sid, c_string(text)) for sid, text in sorted(result["strings"].items())]
    out += ["    {0, nullptr},", "};"]
    first = 0
    for kind in ("bitmaps", "icons"):
        out += ["", "const Picture %s[] = {" % kind]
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
