#!/usr/bin/python3
"""Compiles a Windows resource script (.rc) into a C++ source that the layer reads.

Understands the part of the .rc language a dialog program needs: #include of a header of
#defines, #define, #pragma code_page, LANGUAGE, DIALOG/DIALOGEX with EDITTEXT, PUSHBUTTON,
DEFPUSHBUTTON, LTEXT, CTEXT and RTEXT controls, ICON, BITMAP, STRINGTABLE and VERSIONINFO.
Anything else is an error with its file and line, never silently skipped.

Usage: rc_compile.py SCRIPT.rc OUTPUT.cpp [DEPFILE]
"""

import os
import re
import sys

# Style names the scripts may use, with their Windows values.
CONSTANTS = {
    "WS_OVERLAPPED": 0x00000000, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000,
    "WS_MINIMIZE": 0x20000000, "WS_VISIBLE": 0x10000000, "WS_DISABLED": 0x08000000,
    "WS_CLIPSIBLINGS": 0x04000000, "WS_CLIPCHILDREN": 0x02000000, "WS_MAXIMIZE": 0x01000000,
    "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000,
    "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000,
    "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_MINIMIZEBOX": 0x00020000, "WS_MAXIMIZEBOX": 0x00010000,
    "WS_EX_DLGMODALFRAME": 0x00000001, "WS_EX_TOPMOST": 0x00000008,
    "WS_EX_TOOLWINDOW": 0x00000080, "WS_EX_WINDOWEDGE": 0x00000100,
    "WS_EX_CLIENTEDGE": 0x00000200, "WS_EX_STATICEDGE": 0x00020000,
    "WS_EX_APPWINDOW": 0x00040000,
    "DS_ABSALIGN": 0x01, "DS_SYSMODAL": 0x02, "DS_3DLOOK": 0x04, "DS_FIXEDSYS": 0x08,
    "DS_NOFAILCREATE": 0x10, "DS_LOCALEDIT": 0x20, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80,
    "DS_NOIDLEMSG": 0x100, "DS_SETFOREGROUND": 0x200, "DS_CONTROL": 0x400,
    "DS_CENTER": 0x800, "DS_CENTERMOUSE": 0x1000, "DS_CONTEXTHELP": 0x2000,
    "DS_SHELLFONT": 0x48,
    "ES_LEFT": 0x0000, "ES_CENTER": 0x0001, "ES_RIGHT": 0x0002, "ES_MULTILINE": 0x0004,
    "ES_UPPERCASE": 0x0008, "ES_LOWERCASE": 0x0010, "ES_PASSWORD": 0x0020,
    "ES_AUTOVSCROLL": 0x0040, "ES_AUTOHSCROLL": 0x0080, "ES_NOHIDESEL": 0x0100,
    "ES_READONLY": 0x0800, "ES_NUMBER": 0x2000,
    "BS_PUSHBUTTON": 0x0000, "BS_DEFPUSHBUTTON": 0x0001,
    "SS_LEFT": 0x0000, "SS_CENTER": 0x0001, "SS_RIGHT": 0x0002, "SS_NOPREFIX": 0x0080,
    "VS_FF_DEBUG": 0x1, "VS_FF_PRERELEASE": 0x2, "VS_FF_PATCHED": 0x4,
    "VS_FFI_FILEFLAGSMASK": 0x3F, "VOS_NT_WINDOWS32": 0x40004, "VOS__WINDOWS32": 0x4,
    "VFT_APP": 0x1, "VFT2_UNKNOWN": 0x0,
    "LANG_NEUTRAL": 0x00, "LANG_GERMAN": 0x07, "LANG_ENGLISH": 0x09,
    "SUBLANG_NEUTRAL": 0x00, "SUBLANG_DEFAULT": 0x01, "SUBLANG_GERMAN": 0x01,
    "IDOK": 1, "IDCANCEL": 2, "IDC_STATIC": -1,
}

# Control statements: their kind in the layer and the styles the statement implies.
WS_CHILD_VISIBLE = 0x40000000 | 0x10000000
CONTROLS = {
    "EDITTEXT": ("Edit", WS_CHILD_VISIBLE | 0x00800000 | 0x00010000, False),
    "PUSHBUTTON": ("PushButton", WS_CHILD_VISIBLE | 0x00010000, True),
    "DEFPUSHBUTTON": ("PushButton", WS_CHILD_VISIBLE | 0x00010000 | 0x0001, True),
    "LTEXT": ("Static", WS_CHILD_VISIBLE | 0x00020000, True),
    "CTEXT": ("Static", WS_CHILD_VISIBLE | 0x00020000 | 0x0001, True),
    "RTEXT": ("Static", WS_CHILD_VISIBLE | 0x00020000 | 0x0002, True),
}


class RcError(Exception):
    pass


class Token:
    def __init__(self, kind, value, where):
        self.kind = kind      # "word", "number", "string", "punct"
        self.value = value    # str, int, bytes (strings are in the script's code page)
        self.where = where


class Script:
    """The tokens of a script after its preprocessor lines have been handled."""

    def __init__(self, path):
        self.path = path
        self.folder = os.path.dirname(os.path.abspath(path))
        self.defines = {}
        self.code_page = 1252
        self.dependencies = [path]
        self.tokens = []
        self.pos = 0
        self.last_cleared = 0
        self._read(path)

    def error(self, message, token=None):
        where = token.where if token else (self.tokens[-1].where if self.tokens else self.path)
        raise RcError("%s: %s" % (where, message))

    def _read(self, path):
        with open(path, "rb") as f:
            data = f.read()
        lines = data.split(b"\n")
        in_comment = False
        for number, raw in enumerate(lines, 1):
            where = "%s:%d" % (path, number)
            line = raw.rstrip(b"\r")
            if in_comment:
                end = line.find(b"*/")
                if end < 0:
                    continue
                line = line[end + 2:]
                in_comment = False
            stripped = line.strip()
            if stripped.startswith(b"#"):
                self._directive(stripped.decode("latin-1"), where)
                continue
            in_comment = self._tokenize(line, where)

    def _directive(self, text, where):
        m = re.match(r'#\s*include\s+"([^"]+)"\s*$', text)
        if m:
            header = os.path.join(self.folder, m.group(1))
            if not os.path.exists(header):
                raise RcError("%s: cannot find %s" % (where, m.group(1)))
            self.dependencies.append(header)
            self._read_header(header)
            return
        m = re.match(r"#\s*define\s+(\w+)(?:\s+(.*?))?\s*(?://.*)?$", text)
        if m:
            self.defines[m.group(1)] = self._header_value(m.group(2) or "", where)
            return
        m = re.match(r"#\s*pragma\s+code_page\s*\(\s*(\d+)\s*\)\s*$", text)
        if m:
            self.code_page = int(m.group(1))
            if self.code_page not in (1252, 65001):
                raise RcError("%s: code page %d is not supported" % (where, self.code_page))
            return
        raise RcError("%s: unsupported preprocessor line: %s" % (where, text))

    def _header_value(self, text, where):
        text = text.strip()
        if text == "":
            return 1
        m = re.match(r"^\(?\s*(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*\)?$", text)
        if m:
            return int(m.group(1), 0)
        if text in self.defines:
            return self.defines[text]
        raise RcError("%s: cannot read the value of a #define: %s" % (where, text))

    def _read_header(self, path):
        with open(path, encoding="latin-1") as f:
            text = f.read()
        text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
        for number, line in enumerate(text.split("\n"), 1):
            where = "%s:%d" % (path, number)
            line = re.sub(r"//.*", "", line).strip()
            if not line:
                continue
            m = re.match(r"#\s*define\s+(\w+)(?:\s+(.*))?$", line)
            if m:
                self.defines[m.group(1)] = self._header_value(m.group(2) or "", where)
            elif not re.match(r"#\s*(pragma\s+once|ifndef|endif|if|else|ifdef)\b", line):
                raise RcError("%s: unsupported line in header: %s" % (where, line))

    def _tokenize(self, line, where):
        i = 0
        n = len(line)
        while i < n:
            c = line[i:i + 1]
            if c in b" \t\f\v":
                i += 1
            elif line.startswith(b"//", i):
                return False
            elif line.startswith(b"/*", i):
                end = line.find(b"*/", i + 2)
                if end < 0:
                    return True
                i = end + 2
            elif c == b'"':
                i, value = self._string(line, i + 1, where)
                self.tokens.append(Token("string", value, where))
            elif c.isdigit():
                m = re.match(rb"0[xX][0-9a-fA-F]+|\d+", line[i:])
                i += len(m.group(0))
                while line[i:i + 1] in (b"L", b"l", b"U", b"u"):
                    i += 1
                self.tokens.append(Token("number", int(m.group(0), 0), where))
            elif c.isalpha() or c == b"_":
                m = re.match(rb"[A-Za-z_][A-Za-z0-9_]*", line[i:])
                i += len(m.group(0))
                self.tokens.append(Token("word", m.group(0).decode("ascii"), where))
            elif c in b",|(){}+-":
                self.tokens.append(Token("punct", c.decode("ascii"), where))
                i += 1
            else:
                raise RcError("%s: unexpected character %r" % (where, c))
        return False

    def _string(self, line, i, where):
        out = bytearray()
        escapes = {b"n": b"\n", b"t": b"\t", b"r": b"\r", b"\\": b"\\", b'"': b'"', b"a": b"\b"}
        while True:
            if i >= len(line):
                raise RcError("%s: string without its closing quote" % where)
            c = line[i:i + 1]
            if c == b'"':
                if line[i + 1:i + 2] == b'"':
                    out += b'"'
                    i += 2
                    continue
                i += 1
                break
            if c == b"\\" and i + 1 < len(line):
                nxt = line[i + 1:i + 2]
                if nxt not in escapes:
                    raise RcError("%s: unknown escape \\%s" % (where, nxt.decode("latin-1")))
                out += escapes[nxt]
                i += 2
                continue
            out += c
            i += 1
        text = bytes(out)
        if self.code_page == 65001:
            try:
                text = text.decode("utf-8").encode("cp1252")
            except (UnicodeDecodeError, UnicodeEncodeError) as e:
                raise RcError("%s: string cannot be held in Windows-1252: %s" % (where, e))
        return i, text

    # Parsing helpers
    def peek(self, offset=0):
        p = self.pos + offset
        return self.tokens[p] if p < len(self.tokens) else None

    def next(self, what="more input"):
        token = self.peek()
        if token is None:
            self.error("unexpected end of script, expected %s" % what)
        self.pos += 1
        return token

    def at_word(self, *words):
        token = self.peek()
        return token is not None and token.kind == "word" and token.value in words

    def at_punct(self, char):
        token = self.peek()
        return token is not None and token.kind == "punct" and token.value == char

    def expect_punct(self, char):
        token = self.next("'%s'" % char)
        if token.kind != "punct" or token.value != char:
            self.error("expected '%s'" % char, token)

    def skip_comma(self):
        if self.at_punct(","):
            self.pos += 1

    def expect_begin(self):
        token = self.next("BEGIN")
        if not ((token.kind == "word" and token.value == "BEGIN") or
                (token.kind == "punct" and token.value == "{")):
            self.error("expected BEGIN", token)

    def at_end(self):
        return self.at_word("END") or self.at_punct("}")

    def string(self):
        token = self.next("a string")
        if token.kind != "string":
            self.error("expected a string", token)
        return token.value

    def number(self):
        """One number, a #define or a style name, possibly with a sign or in brackets."""
        token = self.next("a number")
        if token.kind == "punct" and token.value == "-":
            return -self.number()
        if token.kind == "punct" and token.value == "(":
            value = self.expression()
            self.expect_punct(")")
            return value
        if token.kind == "number":
            return token.value
        if token.kind == "word":
            if token.value in self.defines:
                return self.defines[token.value]
            if token.value in CONSTANTS:
                return CONSTANTS[token.value]
            self.error("unknown name %s" % token.value, token)
        self.error("expected a number", token)

    def expression(self):
        """Terms joined by | or +; the bits of terms after NOT land in last_cleared."""
        value = 0
        cleared = 0
        while True:
            if self.at_word("NOT"):
                self.pos += 1
                cleared |= self.number()
            else:
                value |= self.number()
            if self.at_punct("|") or self.at_punct("+"):
                self.pos += 1
                continue
            break
        self.last_cleared = cleared
        return value


def parse_dialog(script, name_token, res_id):
    dialog = {"id": res_id, "style": 0, "exstyle": 0, "caption": b"", "font": (8, b"MS Sans Serif"),
              "controls": []}
    dialog["x"] = script.number(); script.skip_comma()
    dialog["y"] = script.number(); script.skip_comma()
    dialog["cx"] = script.number(); script.skip_comma()
    dialog["cy"] = script.number()
    if script.at_punct(","):
        script.pos += 1
        script.number()  # help id
    while not (script.at_word("BEGIN") or script.at_punct("{")):
        token = script.next("BEGIN")
        if token.kind != "word":
            script.error("expected a dialog option", token)
        if token.value == "STYLE":
            dialog["style"] = script.expression() & ~script.last_cleared
        elif token.value == "EXSTYLE":
            dialog["exstyle"] = script.expression() & ~script.last_cleared
        elif token.value == "CAPTION":
            dialog["caption"] = script.string()
        elif token.value == "FONT":
            size = script.number(); script.skip_comma()
            face = script.string()
            for _ in range(3):  # weight, italic, character set
                if script.at_punct(","):
                    script.pos += 1
                    script.number()
            dialog["font"] = (size, face)
        elif token.value == "LANGUAGE":
            script.number(); script.skip_comma(); script.number()
        else:
            script.error("unsupported dialog option %s" % token.value, token)
    script.expect_begin()
    while not script.at_end():
        token = script.next("a control")
        if token.kind != "word" or token.value not in CONTROLS:
            script.error("unsupported control statement %s" % token.value, token)
        kind, default_style, has_text = CONTROLS[token.value]
        text = b""
        if has_text:
            text = script.string(); script.skip_comma()
        control = {"kind": kind, "text": text}
        control["id"] = script.number(); script.skip_comma()
        control["x"] = script.number(); script.skip_comma()
        control["y"] = script.number(); script.skip_comma()
        control["cx"] = script.number(); script.skip_comma()
        control["cy"] = script.number()
        style = default_style
        exstyle = 0
        if script.at_punct(","):
            script.pos += 1
            style = (default_style | script.expression()) & ~script.last_cleared
            if script.at_punct(","):
                script.pos += 1
                exstyle = script.expression() & ~script.last_cleared
        control["style"] = style
        control["exstyle"] = exstyle
        dialog["controls"].append(control)
    script.next()
    return dialog


def parse_versioninfo(script):
    version = {"file": (0, 0, 0, 0), "product": (0, 0, 0, 0)}
    while not (script.at_word("BEGIN") or script.at_punct("{")):
        token = script.next("BEGIN")
        if token.kind != "word":
            script.error("expected a version option", token)
        if token.value in ("FILEVERSION", "PRODUCTVERSION"):
            parts = []
            for k in range(4):
                parts.append(script.number())
                if k < 3:
                    script.expect_punct(",")
            version["file" if token.value == "FILEVERSION" else "product"] = tuple(parts)
        elif token.value in ("FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE", "FILESUBTYPE"):
            script.expression()
        else:
            script.error("unsupported version option %s" % token.value, token)

    # The string and translation blocks are checked for form; only the numbers are kept.
    def block():
        script.expect_begin()
        while not script.at_end():
            token = script.next("BLOCK or VALUE")
            if token.kind == "word" and token.value == "BLOCK":
                script.string()
                block()
            elif token.kind == "word" and token.value == "VALUE":
                script.string()
                while script.at_punct(","):
                    script.pos += 1
                    token = script.peek()
                    if token and token.kind == "string":
                        script.string()
                    else:
                        script.number()
            else:
                script.error("expected BLOCK or VALUE", token)
        script.next()

    block()
    return version


def parse(script):
    result = {"dialogs": [], "strings": {}, "bitmaps": [], "icons": [], "version": None}
    seen = set()

    def resource_file(kind, res_id, token):
        relative = script.string().decode("latin-1").replace("\\\\", "/").replace("\\", "/")
        path = os.path.join(script.folder, relative)
        if not os.path.exists(path):
            script.error("cannot find %s" % relative, token)
        with open(path, "rb") as f:
            data = f.read()
        magic = {"bitmap": data[:2] == b"BM", "icon": data[:4] == b"\0\0\1\0"}[kind]
        if not magic:
            script.error("%s is not a %s file" % (relative, kind), token)
        script.dependencies.append(path)
        return {"id": res_id, "bytes": data}

    while script.peek() is not None:
        token = script.next()
        if token.kind == "word" and token.value == "LANGUAGE":
            script.number(); script.skip_comma(); script.number()
            continue
        if token.kind == "word" and token.value == "STRINGTABLE":
            while not (script.at_word("BEGIN") or script.at_punct("{")):
                script.next("BEGIN")
            script.expect_begin()
            while not script.at_end():
                id_token = script.peek()
                sid = script.number(); script.skip_comma()
                if sid in result["strings"]:
                    script.error("string %d defined twice" % sid, id_token)
                result["strings"][sid] = script.string()
            script.next()
            continue
        res_id = None
        if token.kind == "number":
            res_id = token.value
        elif token.kind == "word" and token.value in script.defines:
            res_id = script.defines[token.value]
        else:
            script.error("expected a resource id, not %r" % (token.value,), token)
        type_token = script.next("a resource type")
        kind = type_token.value if type_token.kind == "word" else None
        key = (kind, res_id)
        if key in seen:
            script.error("%s %d defined twice" % (kind, res_id), type_token)
        seen.add(key)
        if kind in ("DIALOG", "DIALOGEX"):
            result["dialogs"].append(parse_dialog(script, token, res_id))
        elif kind == "ICON":
            result["icons"].append(resource_file("icon", res_id, type_token))
        elif kind == "BITMAP":
            result["bitmaps"].append(resource_file("bitmap", res_id, type_token))
        elif kind == "VERSIONINFO":
            result["version"] = parse_versioninfo(script)
        else:
            script.error("unsupported resource type %s" % kind, type_token)
    return result


def c_string(data):
    out = []
    for b in data:
        if b == 0x22 or b == 0x5C:
            out.append("\\" + chr(b))
        elif 0x20 <= b < 0x7F:
            # A hex escape would swallow a following hex digit: close the literal first.
            if out and out[-1].startswith("\\x") and chr(b) in "0123456789abcdefABCDEF":
                out.append('" "')
            out.append(chr(b))
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def c_bytes(name, data):
    lines = ["const unsigned char %s[] = {" % name]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def emit(result, source):
    out = ["// Generated by platform/rc_compile.py from %s; do not edit." % os.path.basename(source),
           '#include "resources.h"', "", "namespace {", "", "using namespace winlayer;", ""]
    for d in result["dialogs"]:
        out.append("const ControlTemplate dialog%dControls[] = {" % d["id"])
        for c in d["controls"]:
            out.append("    {ControlKind::%s, %s, %d, %d, %d, %d, %d, 0x%08Xu, 0x%08Xu}," % (
                c["kind"], c_string(c["text"]), c["id"], c["x"], c["y"], c["cx"], c["cy"],
                c["style"] & 0xFFFFFFFF, c["exstyle"] & 0xFFFFFFFF))
        if not d["controls"]:
            out.append("    {ControlKind::Static, nullptr, 0, 0, 0, 0, 0, 0u, 0u},")
        out.append("};")
    out.append("")
    out.append("const DialogTemplate dialogs[] = {")
    for d in result["dialogs"]:
        out.append("    {%d, %d, %d, %d, %d, 0x%08Xu, 0x%08Xu, %s, %d, %s, dialog%dControls, %d}," % (
            d["id"], d["x"], d["y"], d["cx"], d["cy"], d["style"] & 0xFFFFFFFF,
            d["exstyle"] & 0xFFFFFFFF, c_string(d["caption"]), d["font"][0], c_string(d["font"][1]),
            d["id"], len(d["controls"])))
    out.append("};")
    out.append("")
    out.append("const StringResource strings[] = {")
    for sid in sorted(result["strings"]):
        out.append("    {%d, %s}," % (sid, c_string(result["strings"][sid])))
    if not result["strings"]:
        out.append("    {-1, \"\"},")
    out.append("};")
    for kind in ("bitmaps", "icons"):
        for r in result[kind]:
            out.append("")
            out.append(c_bytes("%s%d" % (kind[:-1], r["id"]), r["bytes"]))
        out.append("")
        out.append("const FileResource %s[] = {" % kind)
        for r in result[kind]:
            out.append("    {%d, %s%d, sizeof %s%d}," % (r["id"], kind[:-1], r["id"], kind[:-1], r["id"]))
        if not result[kind]:
            out.append("    {-1, nullptr, 0},")
        out.append("};")
    version = result["version"] or {"file": (0, 0, 0, 0), "product": (0, 0, 0, 0)}
    out += ["", "}  // namespace", "",
            "extern const ResourceModule winlayerResources = {",
            "    dialogs, %d," % len(result["dialogs"]),
            "    strings, %d," % len(result["strings"]),
            "    bitmaps, %d," % len(result["bitmaps"]),
            "    icons, %d," % len(result["icons"]),
            "    {{%d, %d, %d, %d}, {%d, %d, %d, %d}}," % (version["file"] + version["product"]),
            "};", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__.split("\n\n")[-1].strip() + "\n")
        return 2
    source, output = argv[1], argv[2]
    try:
        script = Script(source)
        result = parse(script)
    except (RcError, OSError) as e:
        sys.stderr.write("rc_compile: %s\n" % e)
        return 1
    text = emit(result, source)
    # Written aside and renamed, so a failed run never leaves half a source behind.
    temporary = output + ".tmp"
    with open(temporary, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(temporary, output)
    if len(argv) == 4:
        with open(argv[3], "w") as f:
            f.write("%s: %s\n" % (output, " ".join(p.replace(" ", "\\ ") for p in script.dependencies)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
