"""The ground both end-to-end suites stand on: a private X server, private copies of the game
folder, and the window operations a test needs (finding a window, the window manager's close
request, screenshots, xdotool)."""

import ctypes
import os
import shutil
import subprocess
import tempfile


class Failure(AssertionError):
    pass


def run(args, timeout=10.0, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


class Xvfb:
    """One private X server; the server itself picks a free display number (-displayfd), so
    parallel tests never race for one."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen
        self.process = None
        self.display = None

    def start(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as ready:
            # The number arrives once the server accepts connections.
            while not number.endswith(b"\n"):
                chunk = ready.read1(16)
                if not chunk:
                    self.stop()
                    raise Failure("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        return self.display

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        self.process = None


def copy_game_folder(stage, prefix):
    """A private copy of a staged game folder: returns (the temporary root to remove, the
    folder). Left-overs of someone playing in the staged folder do not come along."""
    root = tempfile.mkdtemp(prefix=prefix)
    folder = os.path.join(root, "game")
    shutil.copytree(stage, folder, symlinks=False)
    for name in ("data/log.txt", "data/player.dat"):
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.remove(path)
    return root, folder


def x_env(display, **more):
    return dict(os.environ, DISPLAY=display, **more)


def xdotool(display, *args, timeout=10.0):
    result = run(["xdotool", *map(str, args)], timeout=timeout, env=x_env(display))
    if result.returncode != 0:
        raise Failure(f"xdotool {args} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode()


def visible_windows(display, pid, title=""):
    """The visible windows of a process whose name matches the pattern, now, without waiting."""
    result = run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                  "--name", title], env=x_env(display))
    return [int(w) for w in result.stdout.split()]


def find_window(display, pid, title, timeout=30.0):
    """Waits for a visible window of the process whose name matches the pattern; without --all
    xdotool would join the criteria with OR, and window ids are reused between processes."""
    result = run(["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(pid),
                  "--name", title], timeout=timeout, env=x_env(display))
    ids = result.stdout.split()
    if result.returncode != 0 or not ids:
        raise Failure(f"no window {title!r} of process {pid}")
    return int(ids[-1])


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_request(display, window):
    """Asks a window to close as a window manager's close button does: a WM_DELETE_WINDOW
    client message (`xdotool windowclose` destroys the window instead, an X error for SDL)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure(f"cannot open display {display}")
    try:
        event = _ClientMessage(type=33, window=int(window), format=32)  # 33: ClientMessage
        event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


class Picture:
    """24-bit RGB pixels, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def row(self, y, x0, x1):
        return self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3]


def parse_ppm(blob):
    fields = []
    pos = 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos)
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure(f"unexpected picture header {fields!r}")
    width, height = int(fields[1]), int(fields[2])
    data = blob[pos + 1:pos + 1 + width * height * 3]
    if len(data) != width * height * 3:
        raise Failure("truncated picture")
    return Picture(width, height, data)


def read_picture(path):
    result = run(["convert", path, "-alpha", "off", "-depth", "8", "ppm:-"], timeout=30)
    if result.returncode != 0:
        raise Failure(f"cannot read {path}: {result.stderr.decode(errors='replace')}")
    return parse_ppm(result.stdout)


def screenshot(display, window):
    """The window's pixels; exact on a 24-bit Xvfb."""
    result = run(["import", "-window", str(window), "-depth", "8", "ppm:-"], timeout=30,
                 env=x_env(display))
    if result.returncode != 0:
        raise Failure(f"screenshot failed: {result.stderr.decode(errors='replace')}")
    return parse_ppm(result.stdout)
