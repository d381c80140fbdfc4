#!/usr/bin/python3
"""Two servers on one PostgreSQL database behind HAProxy with dist/haproxy/mox-shared.cfg: the
server holding a room is killed with SIGKILL at random moments around its commits, again and
again; the pages come back through HAProxy to the other server and play on, and at the end the
dice in the database are exactly what each page was told. Prints the time from each kill to the
next roll shown on both pages.
    test_failover.py MOX_SERVER SOURCE_DIR"""

import os
import random
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from throwaway_postgres import ThrowawayPostgres, postgres_bin  # noqa: E402
from wsclient import Closed, Refused, Server, WsClient, http_get, wait_for  # noqa: E402

BINARY = SOURCE = None
HAPROXY = "/usr/sbin/haproxy"
KILLS = 10


def healthy(port):
    try:
        return http_get(port, "/healthz")[0] == 200
    except OSError:
        return False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Page:
    """A page as the browser's is: it resumes its seat after any break and sends its wish again."""

    def __init__(self, port, room, seat_wish):
        self.port, self.room = port, room
        self.ws = None
        self.told = {}  # (game, n) -> die
        self.codes = []
        self.failures = []  # why each attempt to come back failed
        self.connect_with(seat_wish)

    def connect_with(self, wish):
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self.ws = WsClient(self.port, self.room, timeout=2)
                self.ws.recv_until("hello")
                self.ws.send(wish)
                while True:
                    m = self.ws.recv(time.time() + 2)
                    if m["t"] == "seat":
                        self.token = m["token"]
                    elif m["t"] == "state":
                        self.game = m["game"]
                        for n, die in enumerate(m["dice"], 1):
                            self.remember(m["game"], n, die)
                        return
                    elif m["t"] == "error":
                        self.codes.append(m["code"])
                        raise ConnectionError(m["code"])
            except (OSError, Closed, Refused, ConnectionError) as e:
                self.failures.append(repr(e))
                if self.ws:
                    self.ws.close()
                time.sleep(0.1)
        raise AssertionError(f"the page never came back: {self.failures[-5:]}")

    def reconnect(self):
        self.ws.close()
        self.connect_with({"t": "resume", "token": self.token})

    def remember(self, game, n, die):
        old = self.told.setdefault((game, n), die)
        assert old == die, f"roll {game}/{n} told as {old} and as {die}"

    def has(self, game, n):
        return (game, n) in self.told

    def pump(self, seconds):
        """Reads what arrives for a while; False when the connection broke."""
        try:
            m = self.ws.recv(time.time() + seconds)
        except socket.timeout:
            return True
        except (OSError, Closed):
            return False
        if m["t"] == "rolled":
            self.remember(m["game"], m["n"], m["die"])
        elif m["t"] == "new":
            self.game = m["game"]
        elif m["t"] == "error":
            self.codes.append(m["code"])
            if m["code"] == "store":
                return False  # as the page does: the wish goes again once the room is read
        return True


@unittest.skipUnless(postgres_bin() and os.path.exists(HAPROXY), "PostgreSQL or HAProxy is missing")
class Failover(unittest.TestCase):
    def setUp(self):
        self.pg = ThrowawayPostgres().start()
        self.addCleanup(self.pg.stop)
        self.dir = tempfile.mkdtemp(prefix="mox-failover-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.servers = []
        for _ in range(2):
            s = Server(BINARY, self.pg.uri(), "--proxy", "127.0.0.1")
            s.start(free_port())
            self.addCleanup(s.stop)
            self.servers.append(s)
        for s in self.servers:
            self.assertTrue(wait_for(lambda: healthy(s.port), 10))
        with open(os.path.join(SOURCE, "dist", "haproxy", "mox-shared.cfg")) as f:
            config = f.read()
        self.port = free_port()
        config = config.replace("bind :80", f"bind 127.0.0.1:{self.port}")
        for i, s in enumerate(self.servers, 1):
            config = re.sub(rf"server mox{i} 127\.0\.0\.1:\d+", f"server mox{i} 127.0.0.1:{s.port}", config)
        path = os.path.join(self.dir, "mox-shared.cfg")
        with open(path, "w") as f:
            f.write(config)
        self.haproxy = subprocess.Popen([HAPROXY, "-db", "-f", path], start_new_session=True,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.haproxy.wait)
        self.addCleanup(self.haproxy.terminate)
        self.assertTrue(wait_for(lambda: healthy(self.port), 10))

    def holder(self):
        """The server the room's pages are connected to."""
        for s in self.servers:
            if s.alive():
                body = http_get(s.port, "/metrics")[2].decode()
                if re.search(r"^mox_connections [1-9]", body, re.M):
                    return s
        return None

    def test_killed_servers_hand_their_rooms_over_and_no_roll_is_lost_or_doubled(self):
        random.seed(os.environ.get("MOX_SEED", time.time()))
        rooms, gaps, kills = 0, [], 0
        while kills < KILLS:
            rooms += 1
            room = "%032x" % random.getrandbits(128)
            a = Page(self.port, room, {"t": "create", "name": "Anna"})
            b = Page(self.port, room, {"t": "join", "name": "Ben"})
            game, n, since = 1, 1, None
            while (kills < KILLS or since) and n < 40:
                mover = a if n % 2 else b
                mover.ws.send({"t": "roll", "game": game, "n": n})
                killed_at = None
                if not since and kills < KILLS and random.random() < 0.4:
                    time.sleep(random.uniform(0, 0.004))
                    victim = self.holder()
                    if victim:
                        victim.kill()
                        killed_at = time.time()
                        kills += 1
                deadline = time.time() + 30
                while not (a.has(game, n) and b.has(game, n)):
                    self.assertLess(time.time(), deadline, f"room {rooms} roll {n} never reached both pages")
                    for page in (a, b):
                        if page.has(game, n):
                            continue
                        if not page.pump(0.2):
                            page.reconnect()
                            if page is mover and not page.has(game, n):
                                page.ws.send({"t": "roll", "game": game, "n": n})
                    if "turn" in mover.codes:
                        break
                # The killed server comes back, to be killed again later.
                for s in self.servers:
                    if not s.alive():
                        s.start(s.port)
                if "turn" in mover.codes:
                    since = None
                    break  # won: the next room
                if since and since[1] == n:
                    gaps.append(time.time() - since[0])
                    since = None
                if killed_at:
                    # Measured to the next roll after the kill, which the pages ask for anew.
                    since = (killed_at, n + 1)
                n += 1
            for page in (a, b):
                self.assertNotIn("unknown", page.codes)
                page.ws.close()
            stored = {(int(g), int(k)): int(d) for g, k, d in
                      self.pg.sql(f"SELECT game, n, die FROM rolls WHERE room = '{room}'")}
            self.assertEqual(a.told, stored, f"room {rooms}: Anna was told exactly the stored dice")
            self.assertEqual(b.told, stored, f"room {rooms}: Ben was told exactly the stored dice")
            self.assertEqual(sorted(stored), [(1, k) for k in range(1, len(stored) + 1)], "no gap")
        print(f"\n{kills} kills in {rooms} rooms; from a kill to the next roll on both pages: "
              f"median {statistics.median(gaps):.2f} s, max {max(gaps):.2f} s", file=sys.stderr)


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
