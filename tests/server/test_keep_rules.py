#!/usr/bin/python3
"""How long rooms are kept, with the server's clock moved by faketime (sped up 60 times, so that
the grace after a start and the sweeps pass in seconds): a game idle for 25 hours goes on, an
invitation outlives a restart, a game idle for 31 days is gone and its page is told so. Both
stores: a SQLite file, and a shared PostgreSQL database where its programs are installed.
    test_keep_rules.py MOX_SERVER SOURCE_DIR"""

import glob
import os
import shutil
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from throwaway_postgres import WithPostgres  # noqa: E402
from wsclient import Server, WsClient, http_get, new_room, wait_for  # noqa: E402

BINARY = SOURCE = None
FAKETIME_LIBRARY = next(iter(glob.glob("/usr/lib/*/faketime/libfaketime.so.1")), None)


def hello(port, room):
    page = WsClient(port, room)
    m = page.recv_until("hello")
    page.close()
    return m


@unittest.skipUnless(FAKETIME_LIBRARY, "libfaketime is missing (Debian's faketime)")
class KeepRules:
    def store(self):
        raise NotImplementedError

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-keep-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def server(self, clock=None):
        """The server, its clock moved and sped up by faketime when clock is given."""
        binary = BINARY
        if clock:
            binary = os.path.join(self.dir, "faked-server")
            with open(binary, "w") as f:
                # The library itself, not the faketime command, which would stand between the
                # test and the server and leave it running when stopped.
                # A sanitized server takes the preloaded library after its own runtime.
                f.write(f"#!/bin/sh\nLD_PRELOAD={FAKETIME_LIBRARY} FAKETIME='{clock} x60' "
                        f"ASAN_OPTIONS=\"${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}verify_asan_link_order=0\" "
                        f"exec {BINARY} \"$@\"\n")
            os.chmod(binary, stat.S_IRWXU)
        s = Server(binary, self.store()).start()
        self.addCleanup(s.stop)
        self.assertTrue(wait_for(lambda: http_get(s.port, "/healthz")[0] == 200, 10))
        return s

    def test_games_last_for_days_and_invitations_outlive_a_restart(self):
        s = self.server()
        game, invitation = new_room(s.port), new_room(s.port)
        a = WsClient(s.port, game)
        a.send({"t": "create", "name": "Anna"})
        token_a = a.recv_until("seat")["token"]
        b = WsClient(s.port, game)
        b.send({"t": "join", "name": "Ben"})
        b.recv_until("seat")
        a.send({"t": "roll", "game": 1, "n": 1})
        die = a.recv_rolled(1)
        c = WsClient(s.port, invitation)
        c.send({"t": "create", "name": "Cleo"})
        c.recv_until("seat")
        for page in (a, b, c):
            page.close()
        s.stop()

        # 25 hours on, the idle game plays on; 47 hours on, the invitation waits still, also
        # once the grace after the start and a few sweeps have passed.
        s = self.server("+47h")
        time.sleep(12)  # 12 minutes of the server's clock: the grace and a dozen sweeps
        self.assertEqual(hello(s.port, invitation)["names"], ["Cleo", None])
        summary = hello(s.port, game)
        self.assertEqual(summary["names"], ["Anna", "Ben"])
        self.assertEqual(summary["turn"], 2)
        self.assertGreaterEqual(summary["now"] - summary["last"], 47 * 3600)
        back = WsClient(s.port, game)
        back.send({"t": "resume", "token": token_a})
        self.assertEqual(back.recv_until("state")["dice"], [die])
        back.close()
        s.stop()

        # 33 days on (31 after the resume, which counts as use), the game is removed once the grace has passed, and its page is told so.
        s = self.server("+33d")
        self.assertEqual(hello(s.port, game)["names"], ["Anna", "Ben"], "kept during the grace after a start")
        self.assertTrue(wait_for(lambda: hello(s.port, game)["names"] == [None, None], 30), "removed after it")
        back = WsClient(s.port, game)
        back.send({"t": "resume", "token": token_a})
        self.assertEqual(back.recv_until("error")["code"], "unknown")


class SqliteKeep(KeepRules, unittest.TestCase):
    def store(self):
        return os.path.join(self.dir, "rooms.sqlite")


class SharedKeep(WithPostgres, KeepRules, unittest.TestCase):
    def store(self):
        return self.pg.uri()


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
