"""The desktop files against their validators, and the Debian package built from the install
rules: its dependencies, its files and lintian's verdict."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = BUILD_DIR = None
APP_ID = "de.tolomax.mox"


def run(args, timeout=300):
    return subprocess.run(args, capture_output=True, timeout=timeout)


class DesktopFiles(unittest.TestCase):

    def test_validators_accept_the_desktop_entry_and_the_metainfo(self):
        for command in (["desktop-file-validate", f"{APP_ID}.desktop"],
                        ["appstreamcli", "validate", "--no-net", "--pedantic",
                         f"{APP_ID}.metainfo.xml"]):
            with self.subTest(command[0]):
                path = os.path.join(SOURCE_DIR, "dist", command[-1])
                result = run(command[:-1] + [path])
                output = (result.stdout + result.stderr).decode(errors="replace")
                self.assertEqual(result.returncode, 0, output)
                self.assertNotRegex(output, r"(?m)^[EWIP]: |warning|error", output)


class Package(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="mox-deb-")
        result = run(["cpack", "-G", "DEB", "-B", cls.out,
                      "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake")])
        if result.returncode != 0:
            raise AssertionError(result.stdout.decode() + result.stderr.decode())
        debs = [name for name in os.listdir(cls.out) if name.endswith(".deb")]
        cls.deb = os.path.join(cls.out, debs[0]) if len(debs) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.decode().strip()

    def test_the_package_is_mox_among_the_games(self):
        self.assertRegex(os.path.basename(self.deb), r"^mox_[0-9.]+_[a-z0-9]+\.deb$")
        self.assertEqual(self.field("Package"), "mox")
        self.assertEqual(self.field("Section"), "games")

    def test_dependencies_come_from_the_linked_libraries(self):
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        for library in ("libsdl1.2debian", "libsdl-image1.2", "libx11-6", "libc6"):
            self.assertIn(library, depends)

    def test_a_box_for_the_start_commands_failures_is_recommended(self):
        self.assertEqual(self.field("Recommends"), "zenity | x11-utils")

    def test_the_package_holds_the_installed_game(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.decode().splitlines()
        entries = {line.split()[-1].lstrip(".") for line in listing}
        modes = {line.split()[-1].lstrip("."): line.split()[0] for line in listing}
        for path, mode in [
                ("/usr/games/mox", "-rwxr-xr-x"),
                ("/usr/libexec/mox/MOX_Start", "-rwxr-xr-x"),
                ("/usr/libexec/mox/MOX.exe", "-rwxr-xr-x"),
                ("/usr/share/mox/data/coords.dat", "-rw-r--r--"),
                ("/usr/share/mox/data/coords-rot.dat", "-rw-r--r--"),
                ("/usr/share/mox/data/coords-blau.dat", "-rw-r--r--"),
                ("/usr/share/mox/gfx/map.JPG", "-rw-r--r--"),
                ("/usr/share/mox/gfx/gewinner.bmp", "-rw-r--r--"),
                (f"/usr/share/applications/{APP_ID}.desktop", "-rw-r--r--"),
                (f"/usr/share/metainfo/{APP_ID}.metainfo.xml", "-rw-r--r--"),
                (f"/usr/share/icons/hicolor/48x48/apps/{APP_ID}.png", "-rw-r--r--"),
                (f"/usr/share/icons/hicolor/256x256/apps/{APP_ID}.png", "-rw-r--r--"),
                ("/usr/share/man/man6/mox.6.gz", "-rw-r--r--"),
                ("/usr/share/doc/mox/copyright", "-rw-r--r--"),
                ("/usr/share/doc/mox/changelog.gz", "-rw-r--r--")]:
            with self.subTest(path):
                self.assertIn(path, entries)
                self.assertEqual(modes[path], mode)
        gfx = [e for e in entries if e.startswith("/usr/share/mox/gfx/") and not e.endswith("/")]
        self.assertEqual(len(gfx), 8, gfx)
        self.assertFalse([e for e in entries if e.startswith("/usr/bin/")])
        self.assertFalse([e for e in entries if "player.dat" in e or "log.txt" in e])

    def test_lintian_reports_no_error(self):
        result = run(["lintian", "--fail-on", "error,warning", self.deb])
        output = result.stdout.decode(errors="replace")
        self.assertEqual(result.returncode, 0, output)
        self.assertNotRegex(output, r"(?m)^[EW]: ", output)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(f"usage: {sys.argv[0]} SOURCE_DIR BUILD_DIR [unittest args]")
    SOURCE_DIR, BUILD_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
