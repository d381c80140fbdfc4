#!/usr/bin/python3
"""The resource compiler on small scripts: what it emits, and how it refuses bad input."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

COMPILER = None

HEADER = b"#pragma once\r\n#define IDD_MAIN 102\n#define IDC_NAME 1003\n#define IDS_ENTRY 0x65\n"

DIALOG = b'''// A dialog as the launcher's script writes one.
#include "ids.h"
#pragma code_page(1252)
LANGUAGE LANG_GERMAN, SUBLANG_GERMAN
IDD_MAIN DIALOGEX 0, 0, 250, 130
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION
EXSTYLE WS_EX_APPWINDOW
CAPTION "Titel \xfc"
CLASS "MOX"
FONT 8, "MS Sans Serif", 0, 0, 0x0
BEGIN
    EDITTEXT        IDC_NAME,70,52,109,13,ES_AUTOHSCROLL
    PUSHBUTTON      "Los",1005,81,109,60,14,WS_DISABLED
    DEFPUSHBUTTON   "OK",IDOK,60,40,50,14
    CTEXT           "Name:",IDC_STATIC,7,55,58,10
END
STRINGTABLE
BEGIN
    IDS_ENTRY       "Inf&o \xfcber"
    SC_CLOSE        "&Schlie\xdfen"
END
'''


def dib(width, height, bits, palette, index, mask=None):
    """A device-independent bitmap: its header, colour table and rows, bottom row first and
    padded to four bytes, the pixel at (x, y) being palette entry index(x, y); with a mask (a
    function of x and y giving 0 or 1) an icon image, its AND mask after the rows."""
    def rows(bits, value):
        out = b""
        for y in reversed(range(height)):
            row = 0
            for x in range(width):
                row = row << bits | value(x, y)
            size = (width * bits + 31) // 32 * 4
            out += (row << (size * 8 - width * bits)).to_bytes(size, "big")
        return out
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if mask else 1), 1, bits, 0, 0, 0, 0,
                         len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + rows(bits, index) + (rows(1, mask) if mask else b"")


def bmp(width, height, bits, palette, index):
    image = dib(width, height, bits, palette, index)
    return b"BM" + struct.pack("<IHHI", 14 + len(image), 0, 0, 14 + 40 + 4 * len(palette)) + image


def ico(images):
    """An icon file of (width, height, dib) images."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for width, height, image in images:
        out += struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(image for _, _, image in images)


class RcCompile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.write("ids.h", HEADER)
        self.output = os.path.join(self.dir, "out.cpp")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def compile(self, script):
        # Without the site packages (-S): the build needs nothing beyond the standard library.
        self.write("test.rc", script)
        return subprocess.run([sys.executable, "-S", COMPILER, os.path.join(self.dir, "test.rc"), self.output],
                              capture_output=True, text=True)

    def emitted(self):
        with open(self.output) as f:
            return f.read()

    def test_dialog_controls_and_strings(self):
        result = self.compile(DIALOG)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.emitted()
        # An edit field and a button are tab stops besides the styles the script gives them.
        for line in ['{ControlKind::Edit, "", 1003, {70, 52, 109, 13}, 0x00010080u}',
                     '{ControlKind::Button, "Los", 1005, {81, 109, 60, 14}, 0x08010000u}',
                     '{ControlKind::Button, "OK", 1, {60, 40, 50, 14}, 0x00010000u}',
                     '{ControlKind::Text, "Name:", -1, {7, 55, 58, 10}, 0x00000000u}',
                     '{102, {0, 0, 250, 130}, "MOX", "Titel \\374", 8, {1.5, 1.625}, dialog102Controls, 4}',
                     '{101, "Inf&o \\374ber"}', '{61536, "&Schlie\\337en"}']:
            self.assertIn(line, text)

    def test_pictures_become_pixels(self):
        # An 8-bit bitmap of two rows (stored bottom row first), and an icon of two 4-bit
        # images whose masks leave the left column transparent.
        self.write("pic.bmp", bmp(2, 2, 8, [(255, 0, 0), (0, 0, 255), (9, 8, 7)], lambda x, y: x + y))
        images = [(size, size, dib(size, size, 4, [(0, 0, 0)] * 10 + [(0, 255, 0)], lambda x, y: 10,
                                   lambda x, y: x == 0)) for size in (16, 32)]
        self.write("pic.ico", ico(images))
        result = self.compile(b'138 BITMAP "pic.bmp"\n128 ICON "pic.ico"\n')
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.emitted()
        self.assertIn("const unsigned char picture0[] = {\n    255,0,0,0,0,255,0,0,255,9,8,7,\n};", text)
        self.assertIn("{138, 2, 2, 3, picture0}", text)
        self.assertIn("{128, 32, 32, 4, picture1},\n    {128, 16, 16, 4, picture2}", text)
        self.assertIn("const unsigned char picture2[] = {\n    0,255,0,0,0,255,0,255,0,255,", text)

    def test_bad_scripts_are_refused_with_their_line_and_leave_no_output(self):
        self.write("notbmp.bmp", b"GIF89a")
        self.write("real.png", b"\x89PNG\r\n\x1a\n")
        self.write("cut.bmp", bmp(4, 4, 8, [(1, 2, 3)], lambda x, y: 0)[:-3])
        self.write("deep.bmp", bmp(1, 1, 8, [(1, 2, 3)], lambda x, y: 0).replace(b"\x08\x00", b"\x18\x00", 1))
        cases = [
            (b'102 MENU\nBEGIN\nEND\n', "test.rc:1", "unsupported resource type MENU"),
            (b'\n\n138 BITMAP "missing.bmp"\n', "test.rc:3", "cannot read missing.bmp"),
            (b'138 BITMAP "notbmp.bmp"\n', "test.rc:1", "notbmp.bmp is not a BMP file"),
            (b'138 BITMAP "real.png"\n', "test.rc:1", "real.png is not a BMP file"),
            (b'128 ICON "real.png"\n', "test.rc:1", "real.png is not a ICO file"),
            (b'138 BITMAP "cut.bmp"\n', "test.rc:1", "cannot read cut.bmp"),
            (b'138 BITMAP "deep.bmp"\n', "test.rc:1", "cannot read deep.bmp: 24 bits a pixel"),
            (b'STRINGTABLE\nBEGIN\n 101 "open\n', "test.rc:3", "closing quote"),
            (b'STRINGTABLE\nBEGIN\n 101 "a"\n 101 "b"\nEND\n', "test.rc:4", "defined twice"),
            (b'102 DIALOGEX 0, 0, 10, 10\nBEGIN\n COMBOBOX 5,1,1,1,1\nEND\n', "test.rc:3",
             "unsupported control statement COMBOBOX"),
            (b'102 DIALOGEX 0, 0, 10, 10\nSTYLE WS_THICKFRAME\n', "test.rc:2", "unknown name WS_THICKFRAME"),
            (b'102 DIALOGEX 0, 0, 10\n', "test.rc:1", "expected 4 values, not 3"),
            (b'102 DIALOGEX 0, 0, 10, 10\n', "test.rc:1", "unexpected end of script"),
            (b'#ifdef APSTUDIO_INVOKED\n', "test.rc:1", "unsupported preprocessor line"),
            (b'#pragma code_page(65001)\n', "test.rc:1", "unsupported preprocessor line"),
        ]
        for script, where, message in cases:
            with self.subTest(message=message):
                if os.path.exists(self.output):
                    os.remove(self.output)
                result = self.compile(script)
                self.assertEqual(result.returncode, 1)
                self.assertIn(where, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    COMPILER = sys.argv.pop(1)
    if not os.path.isfile(COMPILER):
        sys.exit("no resource compiler at %s" % COMPILER)
    unittest.main()
