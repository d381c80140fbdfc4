#!/usr/bin/python3
"""Servers that share one PostgreSQL database: a room split across two servers sees every roll
on both, the same wish on two servers stores one roll, and a database that goes away and comes
back loses nothing and never makes a page forget its seat.
    test_shared_store.py MOX_SERVER SOURCE_DIR"""

import os
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from throwaway_postgres import WithPostgres  # noqa: E402
from wsclient import Closed, Server, WsClient, http_get, new_room, wait_for  # noqa: E402

BINARY = SOURCE = None


class Page:
    """A page that remembers every message it was told."""

    def __init__(self, port, room):
        self.ws = WsClient(port, room)
        self.told = []
        self.hello = self.next("hello")

    def send(self, message):
        self.ws.send(message)

    def next(self, kind, seconds=5):
        deadline = time.time() + seconds
        while True:
            m = self.ws.recv(deadline)
            self.told.append(m)
            if m["t"] == kind:
                return m

    def rolled(self, n, seconds=5):
        while True:
            m = self.next("rolled", seconds)
            if m["n"] == n:
                return m["die"]

    def roll(self, n, game=1):
        """Its die, or None when the wish is refused (the game was won)."""
        time.sleep(0.06)  # within the pages' rate
        self.send({"t": "roll", "game": game, "n": n})
        deadline = time.time() + 5
        while True:
            m = self.ws.recv(deadline)
            self.told.append(m)
            if m["t"] == "rolled" and m["n"] == n:
                return m["die"]
            if m["t"] == "error":
                return None

    def codes(self):
        return [m["code"] for m in self.told if m["t"] == "error"]


def seat_pair(port_a, port_b, room):
    a = Page(port_a, room)
    a.send({"t": "create", "name": "Anna"})
    token_a = a.next("seat")["token"]
    a.next("state")
    b = Page(port_b, room)
    assert b.hello["names"] == ["Anna", None], b.hello
    b.send({"t": "join", "name": "Ben"})
    token_b = b.next("seat")["token"]
    b.next("state")
    return a, b, token_a, token_b


class SharedStore(WithPostgres, unittest.TestCase):
    def server(self, *args):
        s = Server(BINARY, self.pg.uri(), *args).start()
        self.addCleanup(s.stop)
        self.assertTrue(wait_for(lambda: http_get(s.port, "/healthz")[0] == 200), "the database never answered")
        return s

    def stored_dice(self, room):
        return [int(r[0]) for r in self.pg.sql(f"SELECT die FROM rolls WHERE room = '{room}' ORDER BY game, n")]

    def test_a_password_on_the_command_line_is_refused(self):
        for uri in ("postgresql://mox:secret@localhost/mox", "postgresql:///mox?password=secret"):
            done = subprocess.run([BINARY, "--port", "0", "--store", uri], capture_output=True, text=True, timeout=10)
            self.assertEqual(done.returncode, 2, uri)
            self.assertIn("must not carry a password", done.stderr)

    def test_a_room_split_across_two_servers_sees_every_roll_on_both(self):
        one, two = self.server(), self.server()
        room = new_room(one.port)
        a, b, _, _ = seat_pair(one.port, two.port, room)
        self.assertEqual(a.next("state")["names"], ["Anna", "Ben"], "the join on the other server reaches Anna")
        game, n, dice, told = 1, 1, [], 0
        while told < 30:
            mover, other = (a, b) if n % 2 else (b, a)
            die = mover.roll(n, game)
            if die is None:
                # Won: the next game starts on the other server, and both hear of it.
                self.assertEqual(mover.codes()[-1], "turn")
                b.send({"t": "new", "game": game})
                game, n = game + 1, 1
                self.assertEqual(a.next("new", seconds=1)["game"], game)
                self.assertEqual(b.next("new")["game"], game)
                dice = []
                continue
            self.assertEqual(other.rolled(n, seconds=1), die, f"game {game} roll {n} reaches the other server")
            dice.append(die)
            n, told = n + 1, told + 1
        self.assertEqual(self.stored_dice(room), dice, "the rolls of the current game, no other")
        hello = Page(two.port, room).hello
        self.assertIn(hello["turn"], (0, 1 + len(dice) % 2))
        self.assertEqual(hello["seen"], [None, None])
        self.assertTrue(0 <= hello["now"] - hello["last"] < 10)

    def test_the_same_wish_on_two_servers_stores_one_roll_told_to_every_page(self):
        one, two = self.server(), self.server()
        for attempt in range(10):
            room = new_room(one.port)
            a, b, token_a, _ = seat_pair(one.port, two.port, room)
            a.next("state")
            # Seat 1 again, on the other server (a reload the balancer sent elsewhere): the
            # wish goes out on both connections at once, before the first is closed.
            twin = Page(two.port, room)
            twin.send({"t": "resume", "token": token_a})
            twin.next("state")
            wish = {"t": "roll", "game": 1, "n": 1}
            both = [threading.Thread(target=p.send, args=(wish,)) for p in (a, twin)]
            for t in both:
                t.start()
            for t in both:
                t.join()
            told = {p.rolled(1) for p in (twin, b)}
            try:
                told.add(a.rolled(1, seconds=2))
            except Closed as closed:
                self.assertEqual(closed.code, 4001, "the older page is told its seat went on elsewhere")
            self.assertEqual(len(told), 1, f"attempt {attempt}: every page is told the same die")
            self.assertEqual(self.stored_dice(room), list(told))
            for p in (a, twin, b):
                self.assertNotIn("unknown", p.codes())
        # The token the twin used was retired by its resume, on either server.
        for port in (one.port, two.port):
            late = Page(port, room)
            late.send({"t": "resume", "token": token_a})
            self.assertEqual(late.next("error")["code"], "moved")

    def test_the_database_away_and_back_loses_nothing_and_forgets_no_seat(self):
        one = self.server()
        room = new_room(one.port)
        a, b, token_a, _ = seat_pair(one.port, one.port, room)
        told = []

        def play(n):
            mover = a if n % 2 else b
            die = mover.roll(n)
            if die is None:
                self.assertEqual(mover.codes()[-1], "turn", f"roll {n}: refused only after a win")
            else:
                told.append(die)

        for n in range(1, 4):
            play(n)
        self.pg.pause()
        try:
            b.send({"t": "roll", "game": 1, "n": 4})
            self.assertEqual(a.next("error")["code"], "store")
            self.assertEqual(b.next("error")["code"], "store", "both seats hear of it")
            self.assertEqual(http_get(one.port, "/healthz")[0], 503)
            self.assertIn(b"mox_store_up 0", http_get(one.port, "/metrics")[2])
            # A page of a room this server does not hold now is asked to come back later.
            stranger = WsClient(one.port, new_room(one.port))
            with self.assertRaises(Closed) as closed:
                stranger.recv_until("hello")
            self.assertEqual(closed.exception.code, 1013)
        finally:
            self.pg.resume()
        self.assertTrue(wait_for(lambda: http_get(one.port, "/healthz")[0] == 200, 10))
        for n in range(4, 8):
            play(n)
        # A page that comes back after the outage finds its seat.
        again = Page(one.port, room)
        again.send({"t": "resume", "token": token_a})
        self.assertEqual(again.next("state")["dice"], told)
        self.assertEqual(self.stored_dice(room), told)
        for p in (a, b, again):
            self.assertNotIn("unknown", p.codes())


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
