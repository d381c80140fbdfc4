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


    def test_metrics_are_not_published_through_the_balancer(self):
        for path in ("/metrics", "/metrics?x=1", "/%6detrics", "//metrics", "/metrics/", "/METRICS"):
            status, _, body = http_get(self.port, path)
            self.assertEqual(status, 404, path)
            self.assertNotIn(b"mox_rooms", body, path)
        self.assertEqual(http_get(self.servers[0].port, "/metrics")[0], 200, "the operator asks the server itself")


def create(port, headers, host="127.0.0.1"):
    """A create in a new room with these request headers: "seat", an error code, or the HTTP
    status that refused the upgrade."""
    try:
        page = WsClient(port, new_room(port), host=host, headers=headers)
    except Refused as refused:
        return refused.status
    page.recv_until("hello")
    page.send({"t": "create", "name": "Anna"})
    got = page.recv()
    page.close()
    return "seat" if got["t"] == "seat" else got["code"]


class Addresses(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-addresses-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def server(self, *args):
        server = Server(BINARY, os.path.join(self.dir, f"rooms{len(os.listdir(self.dir))}.sqlite"), *args).start()
        self.addCleanup(server.stop)
        return server

    def test_the_address_the_balancer_appended_counts(self):
        server = self.server("--proxy", "127.0.0.1", "--per-address", "2")
        shapes = [lambda i: [f"X-Forwarded-For: 10.0.0.{i}", "X-Forwarded-For: 10.9.9.9"],
                  lambda i: [f"X-Forwarded-For: 10.0.1.{i}, 10.9.9.8"],
                  lambda i: [f"X-Forwarded-For: 10.0.2.{i}", "X-Forwarded-For: 10.0.3.1, ::ffff:10.9.9.7"]]
        for shape in shapes:
            pages = [WsClient(server.port, new_room(server.port), headers=shape(i)) for i in range(2)]
            with self.assertRaises(Refused, msg=shape(2)) as refused:
                WsClient(server.port, new_room(server.port), headers=shape(2))
            self.assertEqual(refused.exception.status, 429, shape(2))
            for page in pages:
                page.close()

    def test_a_server_bound_to_any_address_knows_its_balancer_by_its_mapped_address(self):
        server = self.server("--bind", "::", "--proxy", "127.0.0.1")
        self.assertIn(f"http://[::]:{server.port}/", server.first_line)
        answers = [create(server.port, [f"X-Forwarded-For: 10.1.0.{i}"]) for i in range(25)]
        self.assertEqual(answers, ["seat"] * 25, "25 players, not one balancer")
        # A mapped --proxy is the same balancer.
        server = self.server("--bind", "::", "--proxy", "::ffff:127.0.0.1", "--per-address", "1")
        pages = [WsClient(server.port, new_room(server.port), headers=[f"X-Forwarded-For: 10.2.0.{i}"])
                 for i in range(3)]
        for page in pages:
            page.close()

    @unittest.skipUnless(os.geteuid() == 0, "a network namespace needs root")
    def test_the_addresses_of_one_64_count_as_one(self):
        namespace = f"mox-test-{os.getpid()}"
        made = subprocess.run(["ip", "netns", "add", namespace], capture_output=True, text=True)
        if made.returncode:
            self.skipTest(f"no network namespace here: {made.stderr.strip()}")
        self.addCleanup(subprocess.run, ["ip", "netns", "del", namespace])
        inside = ["ip", "netns", "exec", namespace]
        subprocess.run(inside + ["ip", "link", "set", "lo", "up"], check=True)
        for i in range(1, 31):
            subprocess.run(inside + ["ip", "-6", "addr", "add", f"2001:db8:1:2::{i:x}/128", "dev", "lo", "nodad"],
                           check=True)
        subprocess.run(inside + ["ip", "-6", "addr", "add", "2001:db8:1:3::1/128", "dev", "lo", "nodad"], check=True)
        store = os.path.join(self.dir, "rooms.sqlite")
        server = subprocess.Popen(inside + [BINARY, "--bind", "::", "--port", "0", "--store", store,
                                            "--per-address", "25"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True)
        self.addCleanup(lambda: (server.terminate(), server.wait(10)))
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        # The pages, inside the namespace, each from an address of its own in one /64.
        script = f"""
import sys
sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r})
from wsclient import WsClient
def create(source, room):
    page = WsClient({port}, room, host="2001:db8:1:2::1", source=source)
    page.recv_until("hello")
    page.send({{"t": "create", "name": "Anna"}})
    got = page.recv()
    return "seat" if got["t"] == "seat" else got["code"]
print(" ".join(create(f"2001:db8:1:2::{{i:x}}", f"{{i:032x}}") for i in range(1, 26)))
print(create("2001:db8:1:3::1", f"{{99:032x}}"))
import time
time.sleep(0.5)  # the pages above are closed and no longer counted
held = [WsClient({port}, f"{{i:032x}}", host="2001:db8:1:2::1", source=f"2001:db8:1:2::{{i % 30 + 1:x}}")
        for i in range(100, 125)]
try:
    WsClient({port}, f"{{200:032x}}", host="2001:db8:1:2::1", source="2001:db8:1:2::1e").recv()
    print("let in")
except Exception:
    print("refused")
"""
        run = subprocess.run(inside + [sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        creates, other, extra = run.stdout.splitlines()
        self.assertEqual(creates.split(), ["seat"] * 20 + ["rate"] * 5, "one /64 creates as one address")
        self.assertEqual(other, "seat", "another /64 is another address")
        self.assertEqual(extra, "refused", "25 connections at most for the /64, whichever of its addresses")


class NginxBalancer(BalancerCase, unittest.TestCase):
    balancer = Nginx()


class HaproxyBalancer(BalancerCase, unittest.TestCase):
    balancer = Haproxy()


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
