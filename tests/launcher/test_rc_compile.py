#!/usr/bin/python3
"""The resource compiler on small scripts: what it emits, and how it refuses bad input."""

import os
import subprocess
import sys
import tempfile
import unittest

COMPILER = None

HEADER = b"#define IDD_MAIN 102\n#define IDC_NAME 1003\n#define IDS_ENTRY 101\n#define IDB_PICTURE 138\n"

DIALOG = b'''#include "ids.h"
IDD_MAIN DIALOGEX 0, 0, 250, 130
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION
CAPTION "Titel"
FONT 8, "MS Sans Serif", 0, 0, 0x0
BEGIN
    EDITTEXT        IDC_NAME,70,52,109,13,ES_AUTOHSCROLL | NOT WS_TABSTOP
    PUSHBUTTON      "Say ""hi""",1,81,109,60,14,WS_DISABLED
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

    def test_dialog_controls_with_default_and_removed_styles(self):
        result = self.compile(DIALOG)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.emitted()
        # EDITTEXT: child, visible, border, auto scroll; its default tab stop taken away.
        self.assertIn('{ControlKind::Edit, "", 1003, 70, 52, 109, 13, 0x50800080u, 0x00000000u}', text)
        self.assertIn('{ControlKind::PushButton, "Say \\"hi\\"", 1, 81, 109, 60, 14, 0x58010000u', text)
        self.assertIn('{102, 0, 0, 250, 130, 0x80C00040u', text)

    def test_strings_follow_the_declared_code_page(self):
        cases = [
            (b'#pragma code_page(1252)\nSTRINGTABLE\nBEGIN\n 101 "\xfcber"\nEND\n', '"\\xFC" "ber"'),
            (b'#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 101 "\xc3\xbcber \xe2\x82\xac"\nEND\n',
             '"\\xFC" "ber \\x80"'),
        ]
        for script, expected in cases:
            result = self.compile(script)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(expected, self.emitted())

    def test_bad_scripts_are_refused_with_their_line_and_leave_no_output(self):
        self.write("notbmp.bmp", b"GIF89a")
        cases = [
            (b'102 MENU\nBEGIN\nEND\n', "test.rc:1", "unsupported resource type MENU"),
            (b'\n\n138 BITMAP "missing.bmp"\n', "test.rc:3", "cannot find missing.bmp"),
            (b'138 BITMAP "notbmp.bmp"\n', "test.rc:1", "not a bitmap"),
            (b'#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n 101 "\xe6\x97\xa5"\nEND\n', "test.rc:4",
             "cannot be held in Windows-1252"),
            (b'STRINGTABLE\nBEGIN\n 101 "open\n', "test.rc:3", "closing quote"),
            (b'STRINGTABLE\nBEGIN\n 101 "a"\n 101 "b"\nEND\n', "test.rc:4", "defined twice"),
            (b'102 DIALOGEX 0, 0, 10, 10\nBEGIN\n COMBOBOX 5,1,1,1,1\nEND\n', "test.rc:3",
             "unsupported control statement COMBOBOX"),
            (b'102 DIALOGEX 0, 0, 10\n', "test.rc:1", "unexpected end of script"),
            (b'#ifdef APSTUDIO_INVOKED\n', "test.rc:1", "unsupported preprocessor line"),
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
