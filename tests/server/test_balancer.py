#!/usr/bin/python3
"""Two servers behind the shipped balancer configurations (dist/nginx, dist/haproxy) on
loopback: both pages of a room reach the same server, however the query is crafted, and a
killed server's rooms come back when it restarts while the other server's rooms play on.
    test_balancer.py MOX_SERVER SOURCE_DIR"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wsclient import Closed, Refused, Server, WsClient, http_get, new_room, wait_for  # noqa: E402
from test_running_server import room_state, seated_pair  # noqa: E402

BINARY = SOURCE = None
ROOMS = 12


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def answers(port):
    try:
        return http_get(port, "/api/room")[0] == 200
    except OSError:
        return False


class Nginx:
    name = "nginx"
    program = "/usr/sbin/nginx"

    def start(self, folder, port, backends):
        with open(os.path.join(SOURCE, "dist", "nginx", "mox.conf")) as f:
            shipped = f.read()
        servers = "".join(f"    server 127.0.0.1:{p}\\1;\n" for p in backends)
        shipped = re.sub(r"    server 127\.0\.0\.1:\d+( max_fails=0)?;\n", "", shipped)
        shipped = shipped.replace("upstream mox_rooms {\n",
                                  "upstream mox_rooms {\n" + servers.replace("\\1", " max_fails=0"))
        shipped = shipped.replace("upstream mox_site {\n", "upstream mox_site {\n" + servers.replace("\\1", ""))
        shipped = shipped.replace("listen 80;", f"listen 127.0.0.1:{port};")
        with open(os.path.join(folder, "mox.conf"), "w") as f:
            f.write(shipped)
        temp = "".join(f"    {kind}_temp_path {folder}/{kind};\n"
                       for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        with open(os.path.join(folder, "nginx.conf"), "w") as f:
            f.write(f"worker_processes 1;\nerror_log {folder}/error.log;\n"
                    f"events {{ worker_connections 512; }}\n"
                    f"http {{\n    access_log off;\n{temp}    include {folder}/mox.conf;\n}}\n")
        return subprocess.Popen([self.program, "-p", folder, "-c", f"{folder}/nginx.conf",
                                 "-e", f"{folder}/error.log",
                                 "-g", f"daemon off; pid {folder}/nginx.pid;"],
                                start_new_session=True)


class Haproxy:
    name = "haproxy"
    program = "/usr/sbin/haproxy"

    def start(self, folder, port, backends):
        with open(os.path.join(SOURCE, "dist", "haproxy", "mox.cfg")) as f:
            shipped = f.read()
        shipped = shipped.replace("bind :80", f"bind 127.0.0.1:{port}")
        for i, p in enumerate(backends, 1):
            shipped = re.sub(rf"server mox{i} 127\.0\.0\.1:\d+", f"server mox{i} 127.0.0.1:{p}", shipped)
        path = os.path.join(folder, "mox.cfg")
        with open(path, "w") as f:
            f.write(shipped)
        return subprocess.Popen([self.program, "-db", "-f", path], start_new_session=True,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class BalancerCase:
    balancer = None

    def setUp(self):
        if not os.access(self.balancer.program, os.X_OK):
            self.skipTest(f"{self.balancer.program} is not installed")
        self.dir = tempfile.mkdtemp(prefix=f"mox-{self.balancer.name}-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.servers = [Server(BINARY, os.path.join(self.dir, f"rooms{i}.sqlite"), "--proxy", "127.0.0.1")
                        .start() for i in range(2)]
        for server in self.servers:
            self.addCleanup(server.stop)
        self.port = free_port()
        process = self.balancer.start(self.dir, self.port, [s.port for s in self.servers])
        self.addCleanup(lambda: (process.terminate(), process.wait(10)))
        self.assertTrue(wait_for(lambda: answers(self.port)), f"{self.balancer.name} did not start")

    def holder(self, room):
        """The index of the one server that knows the room."""
        holders = []
        for i, server in enumerate(self.servers):
            page = WsClient(server.port, room, source="127.0.0.2")
            if page.recv_until("hello")["names"][0] is not None:
                holders.append(i)
            page.close()
        self.assertEqual(len(holders), 1, room)
        return holders[0]

    def test_a_room_lives_on_one_server_and_comes_back_with_it(self):
        rooms = []
        for i in range(ROOMS):
            # Each room's pages from an address of their own, as the balancer forwards it.
            source = f"127.0.1.{i + 1}"
            room, a, b, token_a, token_b = seated_pair(self.port, source=source)
            a.send({"t": "roll", "game": 1, "n": 1})
            die = b.recv_until("rolled")["die"]
            a.recv_until("rolled")
            rooms.append(dict(room=room, a=a, b=b, token_a=token_a, source=source, dice=[die]))
        for r in rooms:
            r["server"] = self.holder(r["room"])
        self.assertEqual({r["server"] for r in rooms}, {0, 1}, "both servers hold rooms")

        self.servers[0].kill()
        for r in rooms:
            if r["server"] == 1:
                r["b"].send({"t": "roll", "game": 1, "n": 2})
                r["dice"].append(r["a"].recv_rolled(2))
            else:
                with self.assertRaises((Closed, OSError)):
                    while True:
                        r["a"].recv()
                with self.assertRaises((Refused, Closed, OSError)):
                    WsClient(self.port, r["room"], source=r["source"]).recv_until("hello")

        self.servers[0].start(self.servers[0].port)
        for r in rooms:
            if r["server"] == 0:
                state = room_state(self.port, r["room"], r["token_a"], source=r["source"])
                self.assertEqual(state["dice"], r["dice"], "the room as it stood")
            else:
                r["a"].send({"t": "roll", "game": 1, "n": 3})
                r["dice"].append(r["b"].recv_rolled(3))
                self.assertEqual(room_state(self.port, r["room"], r["token_a"], source=r["source"])["dice"],
                                 r["dice"])


    def test_no_crafted_query_opens_a_room_on_another_server_than_its_own(self):
        # One room on each server, so that each has a decoy that hashes to the other.
        rooms = {}
        while len(rooms) < 2:
            room = new_room(self.port)
            page = WsClient(self.port, room)
            page.recv_until("hello")
            page.send({"t": "create", "name": "Anna"})
            page.recv_until("state")
            page.close()
            rooms.setdefault(self.holder(room), room)
        shapes = ["ROOM={x}&room={r}", "room={x}&room={r}", "room={r}&room={x}", "Room={x}&room={r}",
                  "r%6Fom={x}&room={r}", "%72oom={x}&room={r}", "room={r}&ROOM={x}", "rOOm={x}&room={r}",
                  "room={r};room={x}", "room={r}&"]
        for held, decoy in ((rooms[0], rooms[1]), (rooms[1], rooms[0])):
            for shape in shapes:
                query = shape.format(r=held, x=decoy)
                try:
                    page = WsClient(self.port, held, path="/ws?" + query)
                except Refused as refused:
                    self.assertEqual(refused.status, 400, query)
                    continue
                # Let through only to the server that holds the room it opens.
                hello = page.recv_until("hello")
                page.close()
                self.assertEqual(hello["names"][0], "Anna", f"{query} opened {hello['room']} elsewhere")


class NginxBalancer(BalancerCase, unittest.TestCase):
    balancer = Nginx()


class HaproxyBalancer(BalancerCase, unittest.TestCase):
    balancer = Haproxy()


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
