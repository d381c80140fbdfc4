#!/usr/bin/python3
"""The resource compiler on small scripts: what it emits, and how it refuses bad input."""

import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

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
1 VERSIONINFO
 FILEVERSION 1,0,0,1
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        VALUE "FileVersion", "1.0.0.1"
    END
END
'''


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
        self.write("test.rc", script)
        return subprocess.run([sys.executable, COMPILER, os.path.join(self.dir, "test.rc"), self.output],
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
                     '{ControlKind::Button, "OK", 1, {60, 40, 50, 14}, 0x00010001u}',
                     '{ControlKind::Text, "Name:", -1, {7, 55, 58, 10}, 0x00000000u}',
                     '{102, {0, 0, 250, 130}, "MOX", "Titel \\374", 8, dialog102Controls, 4}',
                     '{101, "Inf&o \\374ber"}', '{61536, "&Schlie\\337en"}']:
            self.assertIn(line, text)

    def test_pictures_become_pixels(self):
        bitmap = Image.new("P", (2, 1))
        bitmap.putpalette([255, 0, 0, 0, 0, 255] + [0] * 762)
        bitmap.putdata([0, 1])
        bitmap.save(os.path.join(self.dir, "pic.bmp"))
        Image.new("RGBA", (32, 32), (0, 255, 0, 255)).save(os.path.join(self.dir, "pic.ico"),
                                                          sizes=[(16, 16), (32, 32)])
        result = self.compile(b'138 BITMAP "pic.bmp"\n128 ICON "pic.ico"\n')
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.emitted()
        self.assertIn("const unsigned char picture0[] = {\n    255,0,0,0,0,255,\n};", text)
        self.assertIn("{138, 2, 1, 3, picture0}", text)
        self.assertIn("{128, 32, 32, 4, picture1},\n    {128, 16, 16, 4, picture2}", text)

    def test_bad_scripts_are_refused_with_their_line_and_leave_no_output(self):
        self.write("notbmp.bmp", b"GIF89a")
        Image.new("RGB", (1, 1)).save(os.path.join(self.dir, "real.png"))
        cases = [
            (b'102 MENU\nBEGIN\nEND\n', "test.rc:1", "unsupported resource type MENU"),
            (b'\n\n138 BITMAP "missing.bmp"\n', "test.rc:3", "cannot read missing.bmp"),
            (b'138 BITMAP "notbmp.bmp"\n', "test.rc:1", "cannot read notbmp.bmp"),
            (b'138 BITMAP "real.png"\n', "test.rc:1", "real.png is not a BMP file"),
            (b'STRINGTABLE\nBEGIN\n 101 "open\n', "test.rc:3", "closing quote"),
            (b'STRINGTABLE\nBEGIN\n 101 "a"\n 101 "b"\nEND\n', "test.rc:4", "defined twice"),
            (b'102 DIALOGEX 0, 0, 10, 10\nBEGIN\n COMBOBOX 5,1,1,1,1\nEND\n', "test.rc:3",
             "unsupported control statement COMBOBOX"),
            (b'102 DIALOGEX 0, 0, 10, 10\nSTYLE WS_THICKFRAME\n', "test.rc:2", "unknown name WS_THICKFRAME"),
            (b'102 DIALOGEX 0, 0, 10\n', "test.rc:1", "unexpected end of script"),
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
