#!/usr/bin/python3
"""mox-server as an operator meets it: the store it trusts and the files it refuses (left as
they were), an older store upgraded, the store's bound with its log, the room limits under a
flood from one address while a pair plays on, /metrics and /healthz, the systemd unit and
the install rule.
    test_store_and_service.py MOX_SERVER BUILD_DIR"""

import hashlib
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wsclient import Server, WsClient, http_get, new_room  # noqa: E402
from test_running_server import room_state, seated_pair  # noqa: E402

BINARY = BUILD = None

SCHEMA = """
CREATE TABLE rooms(id TEXT PRIMARY KEY, game INTEGER NOT NULL, touched INTEGER NOT NULL,
 name1 BLOB, token1 TEXT, left1 INTEGER NOT NULL DEFAULT 0,
 name2 BLOB, token2 TEXT, left2 INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
CREATE TABLE rolls(room TEXT NOT NULL, game INTEGER NOT NULL, n INTEGER NOT NULL, die INTEGER NOT NULL,
 PRIMARY KEY(room, game, n)) WITHOUT ROWID;
"""
RETIRED = """
CREATE TABLE retired(room TEXT NOT NULL, seat INTEGER NOT NULL, n INTEGER NOT NULL, token TEXT NOT NULL,
 PRIMARY KEY(room, seat, n)) WITHOUT ROWID;
"""
APPLICATION_ID = 0x4D4F5852
DICE = [3, 5, 4]
FRAME = 24 + 4096  # a frame of the write-ahead log: its header and a page


def make_store(path, rooms, version=3):
    """A store as the server writes it: rooms of two seats with three rolls each; version 1 is
    the layout before the mark, 2 the one before the retired tokens."""
    db = sqlite3.connect(path)
    db.executescript(SCHEMA + (RETIRED if version == 3 else ""))
    for i in range(rooms):
        room = f"{i:032x}"
        db.execute("INSERT INTO rooms VALUES(?,1,?,?,?,0,?,?,0)",
                   (room, int(time.time()), b"Anna", f"a{i:031x}", b"Ben", f"b{i:031x}"))
        db.executemany("INSERT INTO rolls VALUES(?,1,?,?)", [(room, n + 1, d) for n, d in enumerate(DICE)])
    if version > 1:
        db.execute(f"PRAGMA application_id={APPLICATION_ID}")
        db.execute(f"PRAGMA user_version={version}")
    db.commit()
    db.close()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def play_on(case, a, b, game, n):
    """Roll n of game in the pair's room, or its next game once this one is won: the game and
    roll number that come next."""
    page, other = (a, b) if n % 2 else (b, a)
    page.send({"t": "roll", "game": game, "n": n})
    got = page.recv()
    while got["t"] not in ("rolled", "error"):
        got = page.recv()
    if got["t"] == "error":
        case.assertEqual(got["code"], "turn", "only a won game stops the rolls")
        page.send({"t": "new", "game": game})
        page.recv_until("new")
        other.recv_until("new")
        return game + 1, 1
    case.assertEqual(other.recv_until("rolled")["n"], n)
    return game, n + 1


def roll_either(a, b, n):
    """Roll n of game 1 by whichever seat's turn it is (a field may give a seat another
    roll); its die, read by both; None once the game is won."""
    for page, other in ((a, b), (b, a)):
        page.send({"t": "roll", "game": 1, "n": n})
        got = page.recv()
        while got["t"] not in ("rolled", "error"):
            got = page.recv()
        if got["t"] == "rolled":
            other.recv_rolled(n)
            return got["die"]
    return None


def metric(text, name):
    found = re.search("^" + re.escape(name) + r" (\S+)$", text, re.M)
    return float(found.group(1)) if found else None


class Store(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-store-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.site = os.path.join(self.dir, "site")
        os.mkdir(self.site)
        # The digest of the board the server reads (the source tree's), as a built site has it.
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
        import emit_site
        with open(os.path.join(self.site, emit_site.BOARD_DIGEST_FILE), "w") as f:
            f.write(emit_site.board_digest(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")))

    def start_refused(self, store, as_user=None):
        """The server on store, which it must refuse: its one line on stderr."""
        run = subprocess.run((as_user or []) + [BINARY, "--port", "0", "--store", store, "--site", self.site],
                             capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertEqual(run.stdout, "")
        lines = run.stderr.splitlines()
        self.assertEqual(len(lines), 1, run.stderr)
        self.assertTrue(lines[0].startswith(f"mox-server: store {store}: "), lines[0])
        return lines[0]

    def test_a_damaged_store_is_refused_whole_and_left_as_it_was(self):
        sound = os.path.join(self.dir, "sound.sqlite")
        make_store(sound, 300)
        server = Server(BINARY, sound, site=self.site).start()
        server.stop()
        self.assertIn(", 300 rooms in ", server.first_line)
        size = os.path.getsize(sound)
        noise = random.Random(7)
        for offset in (0, 100, 4 * 4096 + 200, size // 2, size - 2500):
            damaged = os.path.join(self.dir, f"damaged-{offset}.sqlite")
            with open(sound, "rb") as f:
                data = bytearray(f.read())
            data[offset:offset + 2000] = bytes(noise.randrange(256) for _ in range(2000))
            with open(damaged, "wb") as f:
                f.write(data)
            before = digest(damaged)
            line = self.start_refused(damaged)
            self.assertEqual(digest(damaged), before, offset)
            self.assertFalse(os.path.exists(damaged + "-wal") or os.path.exists(damaged + "-shm"), offset)
            print(f"damaged at {offset}: {line}", file=sys.stderr)

    def test_another_programs_database_is_never_written_to(self):
        def tables(sql):
            return lambda path: sqlite3.connect(path).executescript(sql).connection.close()

        def marked(application, version):
            return tables(SCHEMA + f"PRAGMA application_id={application}; PRAGMA user_version={version};")

        cases = [
            ("its own tables", tables("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                                      "INSERT INTO notes(text) VALUES('keep me');")),
            ("its own rooms table", tables("CREATE TABLE rooms(id INTEGER PRIMARY KEY, title TEXT);"
                                           "INSERT INTO rooms(title) VALUES('hall');")),
            ("our tables and one more", tables(SCHEMA + "CREATE TABLE extra(x);")),
            ("another application id", marked(0x12345678, 2)),
            ("a newer store of ours", marked(APPLICATION_ID, 4)),
            ("a user_version of its own", tables("PRAGMA user_version=7;")),
            ("no database at all", lambda path: open(path, "w").write("just some text\n" * 300)),
        ]
        for name, make in cases:
            target = os.path.join(self.dir, name.replace(" ", "-") + ".db")
            make(target)
            before = digest(target)
            link = os.path.join(self.dir, name.replace(" ", "-") + ".link")
            os.symlink(target, link)
            for path in (target, link):
                line = self.start_refused(path)
                self.assertEqual(digest(target), before, name)
                self.assertFalse(os.path.exists(target + "-wal") or os.path.exists(target + "-shm"), name)
                self.assertTrue(os.path.islink(link))
            print(f"{name}: {line}", file=sys.stderr)

    def test_stores_of_the_versions_before_are_upgraded_and_their_rooms_play_on(self):
        for version in (1, 2):
            store = os.path.join(self.dir, f"old{version}.sqlite")
            make_store(store, 1, version=version)
            server = Server(BINARY, store, site=self.site).start()
            self.addCleanup(server.stop)
            room = f"{0:032x}"
            state, token_a = room_state(server.port, room, f"a{0:031x}", with_token=True)
            self.assertEqual(state["dice"], DICE)
            page = WsClient(server.port, room)
            page.send({"t": "resume", "token": f"b{0:031x}"})
            page.recv_until("state")
            page.send({"t": "roll", "game": 1, "n": 4})
            self.assertEqual(page.recv_until("rolled")["n"], 4)
            page.close()
            server.stop()
            db = sqlite3.connect(store)
            self.assertEqual(db.execute("PRAGMA application_id").fetchone()[0], APPLICATION_ID)
            self.assertEqual(db.execute("PRAGMA user_version").fetchone()[0], 3)
            self.assertEqual(db.execute("SELECT count(*) FROM rolls").fetchone()[0], 4)
            self.assertEqual(db.execute("SELECT count(*) FROM retired").fetchone()[0], 2)
            db.close()
            server.start()
            self.assertEqual(len(room_state(server.port, room, token_a)["dice"]), 4)
            server.stop()

    def killed_with_a_log(self, name, rooms=2, rolls=8):
        """A store whose server was killed after rolls in each room: everything since the start
        lies in its write-ahead log, beside its index. The dice each room was told."""
        store = os.path.join(self.dir, name, "rooms.sqlite")
        os.mkdir(os.path.dirname(store))
        server = Server(BINARY, store, site=self.site).start()
        told = {}
        for i in range(rooms):
            room, a, b, token_a, _ = seated_pair(server.port, source=f"127.0.0.{20 + i}")
            told[room] = (token_a, [])
            for n in range(1, rolls + 1):
                die = roll_either(a, b, n)
                if die is None:
                    break
                told[room][1].append(die)
        server.kill()
        self.assertGreater(os.path.getsize(store + "-wal"), 32 + 10 * FRAME)
        return store, told

    def test_a_log_that_is_damaged_cut_or_foreign_is_refused_and_left_as_it_was(self):
        store, told = self.killed_with_a_log("ours")
        other, _ = self.killed_with_a_log("other")
        frames = (os.path.getsize(store + "-wal") - 32) // FRAME

        def flip(at):
            def fault(folder):
                with open(os.path.join(folder, "rooms.sqlite-wal"), "r+b") as f:
                    f.seek(at)
                    byte = f.read(1)[0]
                    f.seek(at)
                    f.write(bytes([byte ^ 0x40]))
            return fault

        def frame(k, offset=24 + 100):
            return 32 + (k - 1) * FRAME + offset

        def cut(size):
            return lambda folder: os.truncate(os.path.join(folder, "rooms.sqlite-wal"), size)

        def foreign(folder):
            shutil.copy(other + "-wal", os.path.join(folder, "rooms.sqlite-wal"))

        def without_index(fault):
            def both(folder):
                os.remove(os.path.join(folder, "rooms.sqlite-shm"))
                fault(folder)
            return both

        cases = [
            ("the first frame damaged", flip(frame(1)), "damaged at frame 1"),
            ("a middle frame damaged", flip(frame(frames // 2)), f"damaged at frame {frames // 2}"),
            ("the last frame damaged", flip(frame(frames)), f"damaged at frame {frames}"),
            ("a frame's salt damaged", flip(frame(3, 9)), "damaged at frame 3"),
            ("a middle frame damaged, no index", without_index(flip(frame(frames // 2))), "before a later commit"),
            ("cut mid-frame", cut(frame(frames // 2, 1000)), "cut short"),
            ("cut to its header", cut(32), "cut short"),
            ("the log of another store", foreign, "the log of another store"),
            ("its page size changed", flip(10), "its header is damaged"),
            ("its header's salt changed", flip(17), "its header is damaged"),
        ]
        for name, fault, cause in cases:
            folder = os.path.join(self.dir, name.replace(" ", "-").replace(",", "").replace("'", ""))
            os.mkdir(folder)
            for suffix in ("", "-wal", "-shm"):
                shutil.copy(store + suffix, folder)
            fault(folder)
            target = os.path.join(folder, "rooms.sqlite")
            before = {p: digest(p) for p in (target, target + "-wal")}
            line = self.start_refused(target)
            self.assertIn(f"{target}-wal", line, name)
            self.assertIn(cause, line, name)
            self.assertEqual({p: digest(p) for p in before}, before, name)
            print(f"{name}: {line}", file=sys.stderr)

        # A tail after the last commit that SQLite ignores (a frame half written when the
        # server died) is no fault: every room comes back with every roll it was told.
        with open(store + "-wal", "ab") as f:
            f.write(b"\x5a" * (FRAME // 2))
        server = Server(BINARY, store, site=self.site).start()
        self.addCleanup(server.stop)
        for room, (token, dice) in told.items():
            self.assertEqual(room_state(server.port, room, token)["dice"], dice)

    def test_a_store_this_user_cannot_write_is_refused_with_its_cause(self):
        def header_read_only(path):
            make_store(path, 1)
            with open(path, "r+b") as f:
                f.seek(18)
                f.write(b"\x03")

        def journal_beside(path):
            make_store(path, 1)
            with open(path + "-journal", "wb") as f:
                f.write(b"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7" + b"\0" * 504)

        cases = [("byte 18 of its header", header_read_only, "its header marks it read-only", None),
                 ("a rollback journal", journal_beside, "a rollback journal left by a crash", None)]
        if os.geteuid() == 0:
            cases.append(("owned by root, run as nobody", lambda path: make_store(path, 1),
                          "cannot be written by this user",
                          ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]))
        else:
            print("the store of another user: skipped, it needs root", file=sys.stderr)
        for name, make, cause, as_user in cases:
            folder = os.path.join(self.dir, name.replace(" ", "-"))
            os.mkdir(folder)
            os.chmod(folder, 0o777)  # the folder is not the cause: only the file is
            target = os.path.join(folder, "rooms.sqlite")
            make(target)
            os.chmod(target, 0o644)
            os.chmod(self.dir, 0o755)
            before = digest(target)
            line = self.start_refused(target, as_user)
            self.assertIn(cause, line, name)
            self.assertEqual(digest(target), before, name)
            self.assertEqual(sorted(os.listdir(folder)),
                             sorted(n for n in ("rooms.sqlite", "rooms.sqlite-journal") if os.path.exists(os.path.join(folder, n))),
                             f"{name}: nothing left beside it")
            print(f"{name}: {line}", file=sys.stderr)

    def test_a_store_renamed_over_while_running_takes_no_more_rolls(self):
        store = os.path.join(self.dir, "rooms.sqlite")
        server = Server(BINARY, store, site=self.site).start()
        self.addCleanup(server.stop)
        room, a, b, token_a, _ = seated_pair(server.port)
        a.send({"t": "roll", "game": 1, "n": 1})
        told = [b.recv_rolled(1)]
        a.recv_rolled(1)
        self.assertEqual(http_get(server.port, "/healthz")[0], 200)
        replacement = os.path.join(self.dir, "new.sqlite")
        make_store(replacement, 1)
        os.rename(replacement, store)
        b.send({"t": "roll", "game": 1, "n": 2})
        self.assertEqual(b.recv(), {"t": "error", "code": "store"}, "no roll told that a restart would lose")
        self.assertEqual(http_get(server.port, "/healthz")[0], 503)
        # Every wish fails from now on: counted in /metrics, told on stderr once a second.
        for _ in range(15):
            b.send({"t": "roll", "game": 1, "n": 2})
            self.assertEqual(b.recv_until("error")["code"], "store")
        text = http_get(server.port, "/metrics")[2].decode()
        self.assertEqual(metric(text, 'mox_refusals_total{code="store"}'), 16)
        server.stop()
        stderr = server.process.stderr.read().splitlines()
        lines = [l for l in stderr if "no longer the file" in l]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn(store, lines[0])
        failures = [l for l in stderr if l.startswith("mox-server: store: ")]
        self.assertLessEqual(len(failures), 3, "one line a second, and the rest at the end")
        self.assertIn("(wishes failed since the last line: 1)", failures[0])
        self.assertEqual(sum(int(re.search(r": (\d+)\)$", l).group(1)) for l in failures), 16, failures)

    def test_the_bound_counts_the_write_ahead_log(self):
        limit = 1_000_000
        store = os.path.join(self.dir, "rooms.sqlite")
        server = Server(BINARY, store, "--store-limit", str(limit), site=self.site).start()
        self.addCleanup(server.stop)
        rooms = [seated_pair(server.port, source=f"127.0.0.{10 + i}") for i in range(8)]
        games = [(1, 1) for _ in rooms]  # game, next roll
        largest = 0
        for turn in range(800):
            i = turn % len(rooms)
            _, a, b, _, _ = rooms[i]
            games[i] = play_on(self, a, b, *games[i])
            sizes = sum(os.path.getsize(p) for p in (store, store + "-wal") if os.path.exists(p))
            largest = max(largest, sizes)
            time.sleep(0.004)  # each page well within its 20 messages a second
        print(f"largest store and log under a bound of {limit}: {largest}", file=sys.stderr)
        self.assertLessEqual(largest, limit)


@unittest.skipUnless(os.geteuid() == 0, "mounting a small volume needs root")
class SmallVolume(unittest.TestCase):
    def test_the_log_leaves_room_on_a_small_volume_and_a_full_one_reopens_once_there_is_space(self):
        disk = tempfile.mkdtemp(prefix="mox-volume-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=3m", "tmpfs", disk], check=True)
        store = os.path.join(disk, "rooms.sqlite")
        server = Server(BINARY, store)
        try:
            server.start()
            rooms = [seated_pair(server.port, source=f"127.0.0.{40 + i}") for i in range(16)]
            games = [(1, 1) for _ in rooms]
            largest = 0
            for turn in range(800):
                i = turn % len(rooms)
                _, a, b, _, _ = rooms[i]
                games[i] = play_on(self, a, b, *games[i])
                time.sleep(0.004)  # each page well within its 20 messages a second
                if os.path.exists(store + "-wal"):
                    largest = max(largest, os.path.getsize(store + "-wal"))
            print(f"the largest log of 800 rolls in 16 rooms: {largest} bytes", file=sys.stderr)
            self.assertLess(largest, 1_200_000)
            # The volume filled to its last block by something else, the server killed ...
            with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
                try:
                    while True:
                        f.write(b"\0" * 4096)
                except OSError:
                    pass
            server.kill()
            # ... and with space again, the same command starts and takes rolls.
            os.remove(os.path.join(disk, "filler"))
            server.start()
            self.assertEqual(http_get(server.port, "/healthz")[0], 200)
            room, a, b, _, _ = seated_pair(server.port)
            self.assertEqual(play_on(self, a, b, 1, 1), (1, 2))
        finally:
            server.stop()
            subprocess.run(["umount", disk])
            os.rmdir(disk)


class Service(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-service-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_one_address_floods_room_creation_while_a_pair_plays_on(self):
        server = Server(BINARY, os.path.join(self.dir, "rooms.sqlite"), "--max-rooms", "25").start()
        self.addCleanup(server.stop)
        _, a, b, _, _ = seated_pair(server.port, source="127.0.0.2")
        game, n, played = 1, 1, 0

        def create(source):
            page = WsClient(server.port, new_room(server.port), source=source)
            page.recv_until("hello")
            page.send({"t": "create", "name": "Flood"})
            got = page.recv()
            page.close()
            return "seat" if got["t"] == "seat" else got["code"]

        answers = []
        for _ in range(40):
            answers.append(create("127.0.0.3"))
            time.sleep(0.06)  # each page of the pair well within its 20 messages a second
            game, n = play_on(self, a, b, game, n)
            played += n > 1
        self.assertGreater(played, 30, "the pair played on throughout")
        self.assertEqual(answers[:20], ["seat"] * 20)
        self.assertEqual(set(answers[20:]), {"rate"})
        more = [create(f"127.0.0.{4 + i}") for i in range(5)]
        self.assertEqual(more, ["seat"] * 4 + ["busy"], "25 rooms at most")
        text = http_get(server.port, "/metrics")[2].decode()
        self.assertEqual(metric(text, "mox_rooms"), 25)
        self.assertEqual(metric(text, 'mox_refusals_total{code="rate"}'), len(answers) - 20)
        self.assertEqual(metric(text, 'mox_refusals_total{code="busy"}'), 1)

    def test_metrics_and_health_after_a_played_game(self):
        server = Server(BINARY, os.path.join(self.dir, "rooms.sqlite")).start()
        self.addCleanup(server.stop)
        status, headers, body = http_get(server.port, "/healthz")
        self.assertEqual((status, body), (200, b"ok\n"))
        _, a, b, _, _ = seated_pair(server.port)
        a.send({"t": "roll", "game": 1, "n": 2})
        self.assertEqual(a.recv_until("error")["code"], "stale")
        n = 1
        while True:
            page, other = (a, b) if n % 2 else (b, a)
            page.send({"t": "roll", "game": 1, "n": n})
            got = page.recv()
            if got["t"] == "error":
                self.assertEqual(got["code"], "turn")
                break
            other.recv_until("rolled")
            n += 1
        rolls = n - 1
        status, headers, body = http_get(server.port, "/metrics")
        self.assertEqual(status, 200)
        self.assertTrue(headers["content-type"].startswith("text/plain; version=0.0.4"))
        text = body.decode()
        self.assertEqual(metric(text, "mox_rolls_total"), rolls)
        self.assertEqual(metric(text, "mox_rooms"), 1)
        self.assertEqual(metric(text, "mox_rooms_created_total"), 1)
        self.assertEqual(metric(text, "mox_connections"), 2)
        self.assertEqual(metric(text, "mox_store_failures_total"), 0)
        self.assertEqual(metric(text, 'mox_refusals_total{code="stale"}'), 1)
        self.assertEqual(metric(text, 'mox_refusals_total{code="turn"}'), 1)
        # create, join, the stale roll, the rolls and the last one refused
        self.assertEqual(metric(text, "mox_answer_seconds_count"), rolls + 4)
        self.assertEqual(metric(text, 'mox_answer_seconds_bucket{le="+Inf"}'), rolls + 4)
        self.assertGreater(metric(text, "mox_store_bytes"), 0)

    def test_the_install_rule_and_the_unit(self):
        prefix = os.path.join(self.dir, "usr")
        subprocess.run(["cmake", "--install", BUILD, "--component", "server", "--prefix", prefix],
                       check=True, capture_output=True)
        program = os.path.join(prefix, "bin", "mox-server")
        self.assertTrue(os.access(program, os.X_OK))
        board = os.path.join(prefix, "share", "mox", "data")
        self.assertTrue(os.listdir(board))
        for name in os.listdir(board):
            self.assertEqual(os.stat(os.path.join(board, name)).st_mode & 0o777, 0o444, name)
        unit = os.path.join(prefix, "lib", "systemd", "system", "mox-server.service")
        with open(unit) as f:
            text = f.read()
        self.assertIn(f"ExecStart={program} ", text)
        self.assertIn(f"--game {prefix}/share/mox ", text)
        for setting in ("DynamicUser=yes", "ProtectSystem=strict", "StateDirectory=mox-server",
                        "NoNewPrivileges=yes", "Restart=on-failure", "LimitNOFILE=65536"):
            self.assertIn(setting + "\n", text)
        # The installed program finds its board where the unit says.
        server = Server(program, os.path.join(self.dir, "rooms.sqlite"), "--game", f"{prefix}/share/mox").start()
        self.assertEqual(http_get(server.port, "/healthz")[0], 200)
        server.stop()
        analyze = shutil.which("systemd-analyze")
        if not analyze:
            self.skipTest("no systemd-analyze")
        check = subprocess.run([analyze, "verify", unit], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stderr.strip()), (0, ""), check.stderr)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    BUILD = sys.argv.pop(1)
    unittest.main()
