#!/usr/bin/python3
"""The real mox-server against hostile pages, a hard kill, a full disk and a clean stop: no
hostile message crashes it or changes a room, and no stored roll is ever lost.
    test_running_server.py MOX_SERVER SOURCE_DIR"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wsclient import Closed, Refused, Relay, Server, WsClient, http_get, new_room  # noqa: E402

BINARY = SOURCE = None


def seated_pair(port, room=None, source=None):
    """Two pages in a new room, seat 1 and seat 2, their state messages read."""
    room = room or new_room(port)
    a = WsClient(port, room, source=source)
    a.recv_until("hello")
    a.send({"t": "create", "name": "Anna"})
    token_a = a.recv_until("seat")["token"]
    a.recv_until("state")
    b = WsClient(port, room, source=source)
    b.recv_until("hello")
    b.send({"t": "join", "name": "Ben"})
    token_b = b.recv_until("seat")["token"]
    b.recv_until("state")
    a.recv_until("state")
    return room, a, b, token_a, token_b


def room_state(port, room, token, source=None, with_token=False):
    """The room as a fresh page that resumes the seat sees it; with_token, also the seat's
    fresh token (the one used no longer works)."""
    page = WsClient(port, room, source=source)
    page.send({"t": "resume", "token": token})
    fresh = page.recv_until("seat")["token"]
    state = page.recv_until("state")
    page.close()
    return (state, fresh) if with_token else state


# The server's default limit of connections one address may hold at once.
PER_ADDRESS = 64


class RunningServer(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-server-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        site = os.path.join(self.dir, "site")
        os.makedirs(os.path.join(site, "sub"))
        sys.path.insert(0, os.path.join(SOURCE, "web"))
        import emit_site
        for name, content in (("index.html", "<!doctype html>"), ("mox.wasm", "\0asm"),
                              ("sub/index.html", "sub"), (".hidden", "x"),
                              (emit_site.BOARD_DIGEST_FILE, emit_site.board_digest(SOURCE))):
            with open(os.path.join(site, name), "w") as f:
                f.write(content)
        with open(os.path.join(self.dir, "secret.txt"), "w") as f:
            f.write("secret")
        os.symlink(os.path.join(self.dir, "secret.txt"), os.path.join(site, "out.txt"))
        self.server = Server(BINARY, os.path.join(self.dir, "rooms.sqlite"), "--ping-seconds", "1",
                             site=site).start()
        self.addCleanup(self.server.stop)
        self.port = self.server.port

    def test_site_files_are_served_with_their_types_and_nothing_outside(self):
        cases = [("/", 200, "text/html"), ("/mox.wasm", 200, "application/wasm"),
                 ("/sub/", 200, "text/html"), ("/sub", 200, "text/html"),
                 ("/index.html?v=2", 200, "text/html"),
                 ("/../secret.txt", 404, None), ("/%2e%2e/secret.txt", 404, None),
                 ("/sub/..%2f..%2fsecret.txt", 404, None), ("/out.txt", 404, None),
                 ("/.hidden", 404, None), ("/missing", 404, None), ("/%zz", 404, None),
                 ("/ws", 400, None)]
        for path, status, kind in cases:
            got, headers, _ = http_get(self.port, path)
            self.assertEqual(got, status, path)
            if kind:
                self.assertTrue(headers["content-type"].startswith(kind), (path, headers))
        self.assertEqual(http_get(self.port, "/", method="POST")[0], 405)
        status, headers, body = http_get(self.port, "/mox.wasm", method="HEAD")
        self.assertEqual((status, headers["content-length"], body), (200, "4", b""))
        first, second = new_room(self.port), new_room(self.port)
        self.assertRegex(first, "^[0-9a-f]{32}$")
        self.assertNotEqual(first, second)

    def test_hostile_pages_change_no_room_and_leave_the_server_running(self):
        room, a, b, token_a, token_b = seated_pair(self.port)
        a.send({"t": "roll", "game": 1, "n": 1})
        first = a.recv_until("rolled")
        b.recv_until("rolled")
        stranger_room = new_room(self.port)

        def error_code(page):
            return page.recv_until("error")["code"]

        def closes(page):
            try:
                while True:
                    page.recv()
            except Closed as closed:
                return closed.code
            except OSError:
                return "reset"

        def fresh_page(target_room=room, **kwargs):
            page = WsClient(self.port, target_room, **kwargs)
            page.recv_until("hello")
            return page

        cases = [
            ("malformed JSON", lambda: (b.send("{\"t\":\"roll\","), error_code(b))[1], "bad"),
            ("not an object", lambda: (b.send("[1,2]"), error_code(b))[1], "bad"),
            ("binary frame", lambda: (b.send_frame(2, b"\x00\x01"), error_code(b))[1], "bad"),
            ("out of turn", lambda: (a.send({"t": "roll", "game": 1, "n": 2}), error_code(a))[1], "turn"),
            ("replayed roll", lambda: (a.send({"t": "roll", "game": 1, "n": 1}), error_code(a))[1], "stale"),
            ("future roll", lambda: (b.send({"t": "roll", "game": 1, "n": 9}), error_code(b))[1], "stale"),
            ("bad token", lambda: (lambda p: (p.send({"t": "resume", "token": "0" * 32}), error_code(p))[1])(fresh_page()), "unknown"),
            ("token of another room", lambda: (lambda p: (p.send({"t": "resume", "token": token_a}), error_code(p))[1])(fresh_page(stranger_room)), "unknown"),
            ("unknown room", lambda: (lambda p: (p.send({"t": "join", "name": "X"}), error_code(p))[1])(fresh_page(stranger_room)), "unknown"),
            ("third device", lambda: (lambda p: (p.send({"t": "join", "name": "X"}), error_code(p))[1])(fresh_page()), "full"),
            ("oversized", lambda: (lambda p: (p.send("{\"t\":\"join\",\"name\":\"" + "x" * 600 + "\"}"), closes(p))[1])(fresh_page()), 1009),
            ("rate", lambda: (lambda p: ([p.send({"t": "leave"}) for _ in range(40)], closes(p))[1])(fresh_page()), 1008),
        ]
        for name, act, expected in cases:
            self.assertEqual(act(), expected, name)
            self.assertTrue(self.server.alive(), name)
        refused = [("bad origin", {"origin": "http://evil.example"}, 403),
                   ("no origin", {"origin": None}, 403),
                   ("malformed room id", {"path": "/ws?room=../../x"}, 400)]
        for name, kwargs, status in refused:
            with self.assertRaises(Refused, msg=name) as caught:
                WsClient(self.port, room, **kwargs)
            self.assertEqual(caught.exception.status, status, name)

        b.send({"t": "roll", "game": 1, "n": 2})
        second = a.recv_until("rolled")
        self.assertEqual(second["n"], 2, "the room still plays")
        state = room_state(self.port, room, token_b)
        self.assertEqual((state["dice"], state["names"]), ([first["die"], second["die"]], ["Anna", "Ben"]))

    def test_an_address_holds_at_most_its_limit_of_connections(self):
        room = new_room(self.port)
        pages = [WsClient(self.port, room, source="127.0.0.3") for _ in range(PER_ADDRESS)]
        with self.assertRaises((Refused, ConnectionError, OSError)):
            extra = WsClient(self.port, room, source="127.0.0.3")
            extra.recv()
        WsClient(self.port, room, source="127.0.0.4").recv_until("hello")
        pages.pop().close()
        time.sleep(0.2)
        WsClient(self.port, room, source="127.0.0.3").recv_until("hello")

    def test_a_page_that_answers_no_ping_is_closed_and_its_friend_told(self):
        room, a, b, *_ = seated_pair(self.port)
        # b's pings go unanswered while it reads nothing; a answers them as it reads.
        deadline = time.time() + 4
        presence = None
        try:
            while presence is None:
                m = a.recv(deadline)
                if m["t"] == "presence":
                    presence = m
        except socket.timeout:
            pass
        self.assertEqual({k: presence[k] for k in ("t", "present", "left")},
                         {"t": "presence", "present": [True, False], "left": [False, False]})
        self.assertEqual(presence["seen"][0], None, "connected now")
        self.assertLessEqual(presence["seen"][1], presence["now"])
        with self.assertRaises((Closed, OSError)):
            while True:
                b.recv(deadline)
        self.assertLess(time.time(), deadline, "b was closed, not timed out here")
        a.sock.settimeout(5)
        a.send({"t": "roll", "game": 1, "n": 1})
        self.assertEqual(a.recv_until("rolled")["n"], 1, "the page that answered is still there")

    def test_a_page_that_reads_nothing_is_closed_once_its_queue_is_full_and_its_friend_told(self):
        room = new_room(self.port)
        # Long names make every state long; the small window fills the socket's buffers soon.
        silent = WsClient(self.port, room, receive_buffer=4096)
        silent.recv_until("hello")
        silent.send({"t": "create", "name": "\u00c4" * 64})
        silent.recv_until("state")
        friend = WsClient(self.port, room)
        friend.recv_until("hello")
        friend.send({"t": "join", "name": "\u00d6" * 64})
        token = friend.recv_until("seat")["token"]
        friend.close()
        # The silent page reads nothing from here on, but speaks, so that the ping sweep hears
        # it; its friend comes and goes, and each time the silent page is told.
        spoke = 0
        present = True
        for _ in range(20000):
            if time.time() - spoke > 0.3:
                silent.send({"t": "ping"})
                spoke = time.time()
            page = WsClient(self.port, room)
            page.send({"t": "resume", "token": token})
            token = page.recv_until("seat")["token"]
            present = page.recv_until("state")["present"][0]
            page.close()
            if not present:
                break
        self.assertFalse(present, "the page that reads nothing still holds its seat")
        with self.assertRaises((Closed, OSError)):
            while True:
                silent.recv(time.time() + 5)

    def test_a_killed_server_resumes_every_room_with_every_roll_it_told(self):
        room, a, b, token_a, token_b = seated_pair(self.port)
        told = []
        for n in range(1, 6):
            page = a if n % 2 else b
            page.send({"t": "roll", "game": 1, "n": n})
            told.append(a.recv_until("rolled")["die"])
            b.recv_until("rolled")
        # The kill right after the last roll was told: a roll told is a roll stored.
        self.server.kill()
        for page in (a, b):
            with self.assertRaises((Closed, OSError)):
                while True:
                    page.recv()
        self.server.start(self.server.port)
        a, b = WsClient(self.port, room), WsClient(self.port, room)
        self.assertEqual(a.recv_until("hello")["names"], ["Anna", "Ben"])
        a.send({"t": "resume", "token": token_a})
        b.send({"t": "resume", "token": token_b})
        self.assertEqual(a.recv_until("state")["dice"], told)
        self.assertEqual(b.recv_until("state")["dice"], told)
        b.send({"t": "roll", "game": 1, "n": 6})
        self.assertEqual(a.recv_until("rolled")["n"], 6)

    def test_a_resume_voids_the_token_it_used_and_its_device_is_told_the_seat_moved(self):
        room, a, b, token_a, token_b = seated_pair(self.port)
        phone = WsClient(self.port, room)
        phone.recv_until("hello")
        phone.send({"t": "resume", "token": token_a})
        fresh = phone.recv_until("seat")["token"]
        self.assertNotEqual(fresh, token_a)
        with self.assertRaises(Closed) as closed:
            while True:
                a.recv()
        self.assertEqual(closed.exception.code, 4001)
        phone.close()
        for restarted in (False, True):
            if restarted:
                self.server.kill()
                self.server.start(self.server.port)
            leaked = WsClient(self.port, room)
            leaked.send({"t": "resume", "token": token_a})
            self.assertEqual(leaked.recv_until("error")["code"], "moved", f"restarted: {restarted}")
            leaked.close()
        state, fresh = room_state(self.port, room, fresh, with_token=True)
        self.assertEqual(state["names"], ["Anna", "Ben"], "the fresh token holds the seat")

    def test_sigterm_ends_the_server_cleanly_with_pages_connected(self):
        room, a, b, *_ = seated_pair(self.port)
        started = time.time()
        self.server.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.server.process.wait(timeout=5), 0)
        self.assertLess(time.time() - started, 3)
        self.assertIn("mox-server: stopped", self.server.process.stdout.read())


class Heartbeat(unittest.TestCase):
    def test_a_friend_whose_link_dies_silently_is_told_within_15_seconds(self):
        folder = tempfile.mkdtemp(prefix="mox-heartbeat-")
        self.addCleanup(shutil.rmtree, folder, True)
        # The default sweep (30 s): only the page's own heartbeat can make this quick.
        server = Server(BINARY, os.path.join(folder, "rooms.sqlite")).start()
        self.addCleanup(server.stop)
        relay = Relay(server.port)
        self.addCleanup(relay.close)
        room, a, _, _, token_b = seated_pair(server.port)
        b = WsClient(relay.port, room, host_header=f"127.0.0.1:{server.port}")
        b.recv_until("hello")
        b.send({"t": "resume", "token": token_b})
        b.recv_until("state")
        self.assertEqual(a.recv_until("state")["present"], [True, True])
        b.send({"t": "ping"})
        self.assertEqual(b.recv_until("pong"), {"t": "pong"})
        relay.freeze()
        lost = time.time()
        presence = a.recv(lost + 20)
        while presence["t"] != "presence":
            presence = a.recv(lost + 20)
        took = time.time() - lost
        print(f"a friend's silent loss told after {took:.1f} s", file=sys.stderr)
        self.assertEqual(presence["present"], [True, False])
        self.assertLess(took, 15)
        self.assertGreater(took, 9, "not before the heartbeat's silence")
        a.sock.settimeout(5)
        # a never pinged and was as silent: the sweep's interval still holds for it.
        a.send({"t": "roll", "game": 1, "n": 1})
        self.assertEqual(a.recv_until("rolled")["n"], 1)


@unittest.skipUnless(os.geteuid() == 0, "mounting a small disk needs root")
class FullDisk(unittest.TestCase):
    def test_a_full_disk_is_told_to_both_seats_and_loses_no_stored_roll(self):
        disk = tempfile.mkdtemp(prefix="mox-disk-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", disk], check=True)
        self.addCleanup(os.rmdir, disk)
        self.addCleanup(subprocess.run, ["umount", disk])
        server = Server(BINARY, os.path.join(disk, "rooms.sqlite")).start()
        self.addCleanup(server.stop)
        room, a, b, token_a, token_b = seated_pair(server.port)
        filler = os.path.join(disk, "filler")
        with open(filler, "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"\0" * 65536)
                    f.flush()
            except OSError:
                pass
        # Rolls go on as long as the log has room in blocks it already holds.
        told, n = [], 1
        while True:
            page, other = (a, b) if n % 2 else (b, a)
            page.send({"t": "roll", "game": 1, "n": n})
            got = page.recv()
            if got["t"] == "error":
                break
            told.append(got["die"])
            other.recv_until("rolled")
            n += 1
            self.assertLess(n, 500, "rolls kept being stored on a full disk")
        self.assertEqual(got, {"t": "error", "code": "store"})
        self.assertEqual(other.recv(), {"t": "error", "code": "store"})
        os.remove(filler)
        page.send({"t": "roll", "game": 1, "n": n})
        told.append(other.recv_until("rolled")["die"])
        server.kill()
        server.start(server.port)
        self.assertEqual(room_state(server.port, room, token_a)["dice"], told)


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
