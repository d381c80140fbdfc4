"""MOX installed as a player meets it: installed into a fresh prefix, started through the start
command by an unprivileged user with a fresh home, names typed into the launcher, the game on
the screen, and the player's own game folder beside an installation that stays as it was."""

import hashlib
import os
import pty
import pwd
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import mox_e2e as e2e  # noqa: E402

BUILD_DIR = None
BOARDS = ["coords.dat", "coords-rot.dat", "coords-blau.dat"]
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")


def processes_with_home(home):
    """Process ids whose environment names home as HOME: what a start left running, such as
    the box that shows its failure."""
    key = b"HOME=" + home.encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if key in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def hand_over(root, keep=()):
    """Everything under root (root too) becomes nobody's when the tests run as root, but the
    paths in keep."""
    if os.geteuid() != 0:
        return
    player = pwd.getpwnam("nobody")
    for folder, dirs, files in os.walk(root):
        for path in [folder] + [os.path.join(folder, name) for name in dirs + files]:
            if path not in keep:
                os.lchown(path, player.pw_uid, player.pw_gid)


def snapshot(root):
    """Every entry under root with its kind, mode and content or link target."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            if os.path.islink(path):
                what = "link " + os.readlink(path)
            elif os.path.isdir(path):
                what = "folder"
            else:
                with open(path, "rb") as f:
                    what = hashlib.sha256(f.read()).hexdigest()
            found[os.path.relpath(path, root)] = (what, oct(info.st_mode), info.st_uid)
    return found


class Player:
    """The start command run as an unprivileged user (nobody, when the tests run as root) with
    only the environment a desktop would give a program it starts. The start command becomes the
    launcher, and the game it starts inherits the standard output, so one process id and one
    transcript serve all three."""

    def __init__(self, prefix, home, display, extra_env=None, as_nobody=True):
        self.home = home
        env = {"HOME": home, "PATH": f"{prefix}/bin:/usr/bin:/bin", "DISPLAY": display,
               "SDL_VIDEODRIVER": "x11",
               "LSAN_OPTIONS": f"suppressions={LSAN_SUPPRESSIONS}:print_suppressions=0"}
        env.update(extra_env or {})
        self.command = ["env", "-i"] + [f"{k}={v}" for k, v in env.items()] + ["mox"]
        if os.geteuid() == 0 and as_nobody:
            self.command = ["setpriv", "--reuid=nobody", "--regid=nogroup",
                            "--clear-groups"] + self.command
        self.display = display
        self.lines = queue.Queue()
        self.process = None

    def run(self, *args, cwd="/", stderr=subprocess.PIPE):
        return subprocess.run(self.command + list(args), stdout=subprocess.PIPE, stderr=stderr,
                              timeout=30, cwd=cwd)

    def start(self):
        self.process = subprocess.Popen(self.command, cwd="/", stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        threading.Thread(target=self._pump, daemon=True).start()
        return self

    def _pump(self):
        for raw in self.process.stdout:
            self.lines.put(raw.decode("cp1252").rstrip("\n"))
        self.lines.put(None)

    def expect(self, want):
        for line in want:
            try:
                got = self.lines.get(timeout=e2e.LINE_TIMEOUT)
            except queue.Empty:
                raise e2e.Failure(f"no line within {e2e.LINE_TIMEOUT} s, expected {line!r}")
            if got != line:
                raise e2e.Failure(f"line {got!r}, expected {line!r}\n"
                                  f"{self.process.stderr.read1().decode(errors='replace')}")

    def xdotool(self, *args):
        result = e2e.run(["xdotool", *map(str, args)], timeout=e2e.LINE_TIMEOUT,
                         env=dict(os.environ, DISPLAY=self.display))
        if result.returncode != 0:
            raise e2e.Failure(f"xdotool {args}: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def dialog(self):
        return self.xdotool("search", "--sync", "--all", "--onlyvisible", "--pid",
                            self.process.pid, "--name", f"^{e2e.CAPTION}$").split()[0]

    def game_window(self):
        """The game's window, once the launcher has gone: the one visible window that bears
        the caption."""
        found = self.xdotool("search", "--sync", "--all", "--onlyvisible", "--name",
                             f"^{e2e.CAPTION}$").split()
        if len(found) != 1:
            raise e2e.Failure(f"one game window expected, found {found}")
        return found[0]

    def games(self):
        """Process ids of programs working in the player's home, the game that the launcher
        started among them."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if os.readlink(f"/proc/{pid}/cwd").startswith(self.home + "/"):
                    found.append(int(pid))
            except OSError:
                pass
        return found

    def properties(self, window):
        return e2e.run(["xprop", "-id", window, "WM_CLASS", "WM_NAME", "WM_HINTS",
                        "_NET_WM_ICON"], env=dict(os.environ, DISPLAY=self.display)
                       ).stdout.decode(errors="replace")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
        if self.process:
            self.process.wait(timeout=30)
            self.process.stdout.close()
            self.process.stderr.close()
        for pid in self.games():
            os.kill(pid, signal.SIGKILL)


class Installed(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="mox-install-")
        os.chmod(cls.root, 0o755)
        # Another prefix than the one configured: the installation must work wherever it lies.
        cls.prefix = os.path.join(cls.root, "prefix")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix], check=True,
                       capture_output=True, timeout=120)
        cls.installed = snapshot(cls.prefix)
        cls.xvfb = e2e.Xvfb()
        cls.display = cls.xvfb.start()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def fresh_home(self):
        home = tempfile.mkdtemp(dir=self.root, prefix="home-")
        if os.geteuid() == 0:
            shutil.chown(home, "nobody", "nogroup")
        return home

    def player(self, home, extra_env=None, as_nobody=True):
        player = Player(self.prefix, home, self.display, extra_env, as_nobody)
        self.addCleanup(player.stop)
        return player

    def made_folder(self, home):
        """The player's whole game folder as a first start makes it (its launcher finds no
        display and ends), with names and a log as a game leaves them."""
        self.player(home, {"DISPLAY": ""}).run()
        folder = os.path.join(home, ".local", "share", "mox")
        self.check_folder(folder)
        for name, content in [("player.dat", b"Anna\r\nBert"), ("log.txt", b"")]:
            with open(os.path.join(folder, "data", name), "wb") as f:
                f.write(content)
        hand_over(home)
        return folder

    def refused(self, result, expected):
        """A refusal: exit code 1 and one German line on standard error that says expected."""
        stderr = result.stderr.decode()
        self.assertEqual(result.returncode, 1, stderr)
        self.assertRegex(stderr, r"^mox: [^\n]*\n$")
        self.assertIn(expected, stderr)

    def installed_path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_help_version_and_a_wrong_argument_open_no_window(self):
        home = self.fresh_home()
        cases = [(["--help"], 0, "stdout", "Aufruf: mox"), (["--version"], 0, "stdout", "mox 1."),
                 (["--spielen"], 2, "stderr", "Aufruf: mox"), (["--help", "x"], 2, "stderr", "Aufruf: mox")]
        for args, code, channel, start in cases:
            with self.subTest(args=args):
                result = self.player(home).run(*args)
                self.assertEqual(result.returncode, code)
                self.assertTrue(getattr(result, channel).decode().startswith(start))
                self.assertEqual(getattr(result, "stderr" if channel == "stdout" else "stdout"), b"")
        self.assertEqual(os.listdir(home), [])

    def test_a_player_starts_the_installed_game_and_comes_back(self):
        home = self.fresh_home()
        folder = os.path.join(home, ".local", "share", "mox")

        player = self.player(home, {"SDL12COMPAT_WINDOW_SCALING": "1"}).start()
        dialog = player.dialog()
        self.assertIn('WM_CLASS(STRING) = "MOX", "MOX"', player.properties(dialog))
        e2e.start_from_dialog(player, dialog, "Anna", "Bert")
        self.assertEqual(player.process.wait(timeout=e2e.LINE_TIMEOUT), 0)
        player.expect(e2e.STARTUP_LINES)

        game = player.game_window()
        props = player.properties(game)
        self.assertIn('WM_CLASS(STRING) = "MOX", "MOX"', props)
        self.assertIn(f'WM_NAME(STRING) = "{e2e.CAPTION}"', props)
        self.assertTrue("bitmap id # to use for icon" in props or "Icon (32 x 32)" in props, props)
        pid = next(pid for pid in player.games() if os.readlink(f"/proc/{pid}/exe").endswith("/MOX.exe"))
        with open(f"/proc/{pid}/environ", "rb") as f:
            self.assertIn(b"SDL12COMPAT_WINDOW_SCALING=1", f.read().split(b"\0"))
        player.xdotool("mousemove", "--window", game, 20, 20, "key", "Escape")
        player.expect(e2e.SHUTDOWN_LINES + [None])

        self.check_folder(folder)
        with open(os.path.join(folder, "data", "player.dat"), "rb") as f:
            self.assertEqual(f.read(), b"Anna\r\nBert")
        with open(os.path.join(folder, "data", "log.txt"), "rb") as f:
            self.assertEqual(f.read(), b"")
        self.assertEqual(snapshot(self.prefix), self.installed)

        # The player edits a board, loses a board and the pictures' link, and the game moves to
        # another place, which leaves the launcher's link pointing nowhere.
        edited = b"290 124\n"
        with open(os.path.join(folder, "data", "coords-rot.dat"), "wb") as f:
            f.write(edited)
        os.remove(os.path.join(folder, "data", "coords-blau.dat"))
        os.remove(os.path.join(folder, "gfx"))
        os.remove(os.path.join(folder, "MOX_Start"))
        os.symlink("/nowhere/libexec/mox/MOX_Start", os.path.join(folder, "MOX_Start"))
        hand_over(home)
        # Not an absolute path: ignored, as the XDG rules say.
        player = self.player(home, {"XDG_DATA_HOME": "relative/share"}).start()
        dialog = player.dialog()
        player.xdotool("windowfocus", "--sync", dialog)
        player.xdotool("mousemove", "--window", dialog, 150, 30, "key", "Escape")
        self.assertEqual(player.process.wait(timeout=e2e.LINE_TIMEOUT), 0)

        self.check_folder(folder, edited={"coords-rot.dat": edited})
        self.assertFalse(os.path.exists(os.path.join("/", "relative")))
        self.assertEqual(snapshot(self.prefix), self.installed)

    def test_the_folder_follows_an_absolute_xdg_data_home(self):
        home = self.fresh_home()
        data_home = os.path.join(home, "elsewhere")
        player = self.player(home, {"XDG_DATA_HOME": data_home}).start()
        dialog = player.dialog()
        player.xdotool("windowfocus", "--sync", dialog)
        player.xdotool("mousemove", "--window", dialog, 150, 30, "key", "Escape")
        self.assertEqual(player.process.wait(timeout=e2e.LINE_TIMEOUT), 0)
        self.check_folder(os.path.join(data_home, "mox"))
        self.assertEqual(os.listdir(home), ["elsewhere"])

    def test_a_full_disk_leaves_no_half_made_copy(self):
        """The player's folder on a full disk: the start command fails, says why, and leaves
        no board copy behind under any name."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small filesystem needs root")
        home = self.fresh_home()
        disk = os.path.join(home, "disk")
        os.mkdir(disk)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8k,mode=0777", "tmpfs", disk],
                       check=True)
        self.addCleanup(subprocess.run, ["umount", disk], check=True)
        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
        try:
            while os.write(filler, bytes(4096)):
                pass
        except OSError:
            pass
        finally:
            os.close(filler)
        result = self.player(home, {"XDG_DATA_HOME": disk, "DISPLAY": ""}).run()
        self.refused(result, f"{disk}/mox/data/coords.dat kann nicht angelegt werden: "
                             "kein Platz mehr auf dem Datenträger")
        self.assertEqual(os.listdir(os.path.join(disk, "mox", "data")), [])

    def test_first_starts_at_the_same_moment_make_one_whole_folder(self):
        """Several first starts racing for one empty folder: none of them trips over a piece
        another one has just placed. The launchers find no display and end at once."""
        home = self.fresh_home()
        racers = [Player(self.prefix, home, ":9999") for _ in range(6)]
        processes = [subprocess.Popen(racer.command, cwd="/", stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE) for racer in racers]
        for process in processes:
            _, stderr = process.communicate(timeout=30)
            for line in stderr.decode(errors="replace").splitlines():
                self.assertFalse(line.startswith(("mox:", "ln:", "mv:", "cp:", "mkdir:")), line)
        self.check_folder(os.path.join(home, ".local", "share", "mox"))

    def test_hostile_folders_are_refused_with_a_german_line_and_left_alone(self):
        """Each row prepares a home the start command must not use; it names the folder and the
        cause in German, and nothing under the home changes."""
        def read_only_home(home, folder):
            os.chmod(home, 0o555)
            return {"expected": f"{folder} kann nicht angelegt werden: keine Schreibrechte in {home}"}

        def a_file_for_the_folder(home, folder):
            os.makedirs(os.path.dirname(folder))
            open(folder, "wb").close()
            hand_over(home)
            return {"expected": f"kann nicht angelegt werden: {folder} ist kein Ordner"}

        def a_log_of_another_user(home, folder):
            self.made_folder(home)
            log = os.path.join(folder, "data", "log.txt")
            os.lchown(log, 0, 0)
            return {"expected": f"{log} gehört einem anderen Benutzer (root)", "root": True}

        def names_linked_to_another_users_file(home, folder):
            self.made_folder(home)
            names = os.path.join(folder, "data", "player.dat")
            os.remove(names)
            os.symlink(os.path.join(self.root, "root-only"), names)
            hand_over(home)
            return {"expected": f"{names} führt zu {self.root}/root-only, das einem anderen "
                                "Benutzer gehört (root)", "root": True}

        def a_relative_home_with_cdpath(home, folder):
            # Where CDPATH leads: a folder of the same relative name with a program that must
            # not run.
            start = os.path.join(home, "elsewhere", "player", ".local", "share", "mox", "MOX_Start")
            os.makedirs(os.path.dirname(start))
            with open(start, "w") as f:
                f.write('#!/bin/sh\ntouch "$0.ran"\n')
            os.chmod(start, 0o755)
            os.mkdir(os.path.join(home, "work"))
            hand_over(home)
            return {"expected": "HOME ist kein absoluter Pfad (player)", "cwd": os.path.join(home, "work"),
                    "env": {"HOME": "player", "CDPATH": os.path.join(home, "elsewhere")}}

        def a_link_of_another_user_in_a_shared_folder(home, folder):
            # XDG_DATA_HOME is a link in a sticky folder open to all, which points into the
            # player's home: its owner could swap it between the checks and the start.
            shared = tempfile.mkdtemp(dir=self.root, prefix="shared-")
            os.chmod(shared, 0o1777)
            link = os.path.join(shared, "spiele")
            os.makedirs(os.path.join(home, "spiele"))
            os.symlink(os.path.join(home, "spiele"), link)
            if os.geteuid() == 0:
                os.lchown(link, pwd.getpwnam("daemon").pw_uid, -1)
            hand_over(home)
            return {"expected": f"{link} gehört einem anderen Benutzer (daemon)", "root": True,
                    "env": {"XDG_DATA_HOME": link}}

        with open(os.path.join(self.root, "root-only"), "wb"):
            pass
        for prepare in (read_only_home, a_file_for_the_folder, a_log_of_another_user,
                        names_linked_to_another_users_file, a_relative_home_with_cdpath,
                        a_link_of_another_user_in_a_shared_folder):
            with self.subTest(prepare.__name__):
                home = self.fresh_home()
                folder = os.path.join(home, ".local", "share", "mox")
                row = prepare(home, folder)
                if row.get("root") and os.geteuid() != 0:
                    self.skipTest("another user's file needs root")
                before = snapshot(home)
                result = self.player(home, dict(row.get("env", {}), DISPLAY="")).run(
                    cwd=row.get("cwd", "/"))
                self.refused(result, row["expected"])
                self.assertEqual(snapshot(home), before)
                with open(os.path.join(self.root, "root-only"), "rb") as f:
                    self.assertEqual(f.read(), b"")

    def test_links_in_the_way_lead_nothing_astray(self):
        """A link to a folder that appears on a board's name while its copy is made (a cp that
        places it, as a racing program could) is replaced by the board: nothing lands in the
        folder it names. The player's own gfx link that leads nowhere stays; a dangling link
        in the installation's layout is made again."""
        home = self.fresh_home()
        folder = os.path.join(home, ".local", "share", "mox")
        elsewhere = os.path.join(home, "elsewhere")
        os.mkdir(elsewhere)
        os.makedirs(os.path.join(folder, "data"))
        os.symlink("/media/stick/mox/gfx", os.path.join(folder, "gfx"))
        os.symlink("/old/prefix/libexec/mox/MOX.exe", os.path.join(folder, "data", "MOX.exe"))
        hand_over(home)
        tools = tempfile.mkdtemp(dir=self.root, prefix="tools-")
        os.chmod(tools, 0o755)
        with open(os.path.join(tools, "cp"), "w") as f:
            f.write('#!/bin/sh\n/bin/cp "$@" || exit\neval "partial=\\${$#}"\n'
                    f'ln -s {elsewhere} "${{partial%.*}}"\n')
        os.chmod(os.path.join(tools, "cp"), 0o755)

        self.player(home, {"DISPLAY": "", "PATH": f"{tools}:{self.prefix}/bin:/usr/bin:/bin"}).run()
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(os.readlink(os.path.join(folder, "gfx")), "/media/stick/mox/gfx")
        os.remove(os.path.join(folder, "gfx"))
        os.symlink(os.path.realpath(self.installed_path("share", "mox", "gfx")),
                   os.path.join(folder, "gfx"))
        self.check_folder(folder)

    def test_root_with_a_players_home_is_refused_and_writes_nothing(self):
        """sudo -E mox: root with HOME at a player's home touches neither a game folder there
        nor the home itself."""
        if os.geteuid() != 0:
            self.skipTest("needs root")
        for whole in (False, True):
            with self.subTest(whole_folder=whole):
                home = self.fresh_home()
                if whole:
                    self.made_folder(home)
                before = snapshot(home)
                result = self.player(home, {"DISPLAY": ""}, as_nobody=False).run()
                self.refused(result, "gehört einem anderen Benutzer (nobody)")
                self.assertEqual(snapshot(home), before)
                self.assertEqual(os.stat(home).st_uid, pwd.getpwnam("nobody").pw_uid)

    def test_a_failure_without_a_terminal_shows_in_a_box(self):
        """Started from the menu, standard error is no terminal: the German line shows in a
        box on the desktop as well. With a terminal it stays there."""
        home = self.fresh_home()
        os.chmod(home, 0o555)
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in processes_with_home(home)])
        line = (f"Der Spielordner {home}/.local/share/mox kann nicht angelegt werden: "
                f"keine Schreibrechte in {home}")

        terminal, console = pty.openpty()
        try:
            result = self.player(home).run(stderr=console)
            self.assertEqual(result.returncode, 1)
            self.assertIn(line.encode(), os.read(terminal, 4096))
        finally:
            os.close(terminal)
            os.close(console)
        self.assertEqual(processes_with_home(home), [])

        player = self.player(home)
        self.refused(player.run(), line)
        box = player.xdotool("search", "--sync", "--all", "--onlyvisible", "--name",
                             f"^{e2e.CAPTION}$").split()
        self.assertEqual(len(box), 1, box)
        shown = []
        for pid in processes_with_home(home):
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                shown.append(f.read().decode())
        self.assertTrue(any(line in arguments for arguments in shown), shown)

    def check_folder(self, folder, edited=None):
        """The per-user game folder: board copies the player owns, links into the installation."""
        edited = edited or {}
        for board in BOARDS:
            path = os.path.join(folder, "data", board)
            info = os.lstat(path)
            self.assertTrue(os.path.isfile(path) and not os.path.islink(path), board)
            self.assertEqual(oct(info.st_mode & 0o777), oct(0o644), board)
            if os.geteuid() == 0:
                self.assertEqual(info.st_uid, pwd.getpwnam("nobody").pw_uid, board)
            with open(path, "rb") as f:
                content = f.read()
            if board in edited:
                self.assertEqual(content, edited[board], board)
            else:
                with open(self.installed_path("share", "mox", "data", board), "rb") as f:
                    self.assertEqual(content, f.read(), board)
        for link, target in [("data/MOX.exe", "libexec/mox/MOX.exe"),
                             ("MOX_Start", "libexec/mox/MOX_Start"), ("gfx", "share/mox/gfx")]:
            path = os.path.join(folder, link)
            self.assertTrue(os.path.islink(path), link)
            self.assertEqual(os.path.realpath(path), os.path.realpath(self.installed_path(target)))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(f"usage: {sys.argv[0]} BUILD_DIR [unittest args]")
    BUILD_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
