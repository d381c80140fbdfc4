#!/usr/bin/python3
"""The real mox-server's HTTP as browsers, caches and balancers expect it: one room parameter,
HEAD without a body, a folder in a file's place, revalidation with 304, the compressed forms
chosen by Accept-Encoding, the cache policy by name, and the board the site was built for.
    test_http.py MOX_SERVER SOURCE_DIR"""

import gzip
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wsclient import Refused, Server, WsClient, new_room  # noqa: E402

BINARY = SOURCE = None
FOREVER = "public, max-age=31536000, immutable"


class Connection:
    """One kept-alive HTTP/1.1 connection; a response is read by its Content-Length, with no
    body after HEAD or a 304, so that a stray body shows as the next response's start."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.buffer = b""
        self.port = port

    def _until(self, predicate):
        while not predicate():
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk

    def request(self, method, path, headers=(), host_header=None):
        lines = [f"{method} {path} HTTP/1.1", f"Host: {host_header or f'127.0.0.1:{self.port}'}", *headers]
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        self._until(lambda: b"\r\n\r\n" in self.buffer)
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        status_line, *rest = head.decode("latin-1").split("\r\n")
        if not status_line.startswith("HTTP/1.1 "):
            raise AssertionError(f"a response starts with {status_line[:40]!r}")
        fields = {}
        for line in rest:
            name, _, value = line.partition(":")
            fields[name.strip().lower()] = value.strip()
        status = int(status_line.split()[1])
        length = 0 if method == "HEAD" or status == 304 else int(fields.get("content-length", 0))
        self._until(lambda: len(self.buffer) >= length)
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        return status, fields, body

    def close(self):
        self.sock.close()


def web():
    sys.path.insert(0, os.path.join(SOURCE, "web"))
    import emit_site
    return emit_site


class Http(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mox-http-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.site = os.path.join(self.dir, "site")
        # A folder named index.html: /dir/ once recursed until the stack overflowed.
        os.makedirs(os.path.join(self.site, "dir", "index.html"))
        self.script = b"var a = 1;\n" * 400
        files = {"index.html": b"<!doctype html>" * 50, "sw.js": b"self;" * 100,
                 "manifest.webmanifest": b"{}", "mox-48.png": b"\x89PNG not really",
                 "page.0123456789.js": self.script,
                 web().BOARD_DIGEST_FILE: (web().board_digest(SOURCE) + "\n").encode()}
        for suffix, packed in web().compressed_forms(self.script).items():
            files["page.0123456789.js" + suffix] = packed
        for name, content in files.items():
            with open(os.path.join(self.site, name), "wb") as f:
                f.write(content)
        self.server = Server(BINARY, os.path.join(self.dir, "rooms.sqlite"), site=self.site).start()
        self.addCleanup(self.server.stop)
        self.port = self.server.port

    def test_faults_a_crafted_request_once_caused(self):
        room = new_room(self.port)
        other = new_room(self.port)
        with self.subTest("one room, one server: only exactly one `room`, so spelled, names a room"):
            for query in (f"ROOM={other}&room={room}", f"room={other}&room={room}", f"Room={room}",
                          f"r%6Fom={room}", f"room={room}&%52OOM={other}", f"room={room}&room={room}", ""):
                with self.assertRaises(Refused, msg=query) as refused:
                    WsClient(self.port, room, path="/ws?" + query)
                self.assertEqual(refused.exception.status, 400, query)
            hello = WsClient(self.port, room, path=f"/ws?room={room}&v=2").recv_until("hello")
            self.assertEqual(hello["room"], room)

        page = Connection(self.port)
        self.addCleanup(page.close)
        with self.subTest("a folder in index.html's place"):
            self.assertEqual(page.request("GET", "/dir/")[0], 404)
            self.assertEqual(page.request("GET", "/dir")[0], 404)
            self.assertTrue(self.server.alive())
        with self.subTest("HEAD: the headers of a GET, no body, the next answer on the connection intact"):
            for path, status in (("/api/room", 200), ("/missing", 404), ("/ws", 400), ("/", 200),
                                 ("/page.0123456789.js", 200)):
                got, fields, _ = page.request("HEAD", path, ["Accept-Encoding: gzip"])
                self.assertEqual(got, status, path)
                _, get_fields, get_body = page.request("GET", path, ["Accept-Encoding: gzip"])
                if path != "/api/room":
                    self.assertEqual(fields["content-length"], str(len(get_body)), path)
            self.assertEqual(page.request("GET", "/manifest.webmanifest")[2], b"{}")

    def test_only_hosts_the_server_serves_reach_its_rooms(self):
        # A page of a foreign name that resolves here (DNS rebinding) sends its own name as
        # Host and Origin alike: refused; the server's address, localhost and --host names not.
        named = Server(BINARY, os.path.join(self.dir, "named.sqlite"), "--host", "Mox.Example.org",
                       site=self.site).start()
        self.addCleanup(named.stop)
        room = new_room(self.port)
        for host, status in (("evil.example", 403), ("evil.example:{port}", 403), ("127.0.0.2:{port}", 403),
                             ("mox.example.org", 101), ("MOX.example.org.:{port}", 101),
                             ("localhost:{port}", 101), ("127.0.0.1:{port}", 101), ("127.0.0.1", 101)):
            for server in (self.server, named):
                name = host.format(port=server.port)
                expected = 403 if server is self.server and "example.org" in name.lower() else status
                try:
                    page = WsClient(server.port, room, host_header=name, origin=f"http://{name}")
                    page.recv_until("hello")
                    page.close()
                    got = 101
                except Refused as refused:
                    got = refused.status
                self.assertEqual(got, expected, (name, server.port))
                connection = Connection(server.port)
                got = connection.request("GET", "/api/room", host_header=name)[0]
                connection.close()
                self.assertEqual(got, 200 if expected == 101 else 403, (name, "/api/room"))
        page = Connection(self.port)
        self.addCleanup(page.close)
        self.assertEqual(page.request("GET", "/", host_header="evil.example")[0], 200, "the site's files for anyone")

    def test_revalidation_and_cache_policy(self):
        page = Connection(self.port)
        self.addCleanup(page.close)
        policies = {"/": "no-cache", "/sw.js": "no-cache", "/manifest.webmanifest": "no-cache",
                    "/mox-48.png": "no-cache", "/page.0123456789.js": FOREVER}
        for path, policy in policies.items():
            status, fields, body = page.request("GET", path)
            self.assertEqual((status, fields["cache-control"]), (200, policy), path)
            tag, date = fields["etag"], fields["last-modified"]
            for condition in (f"If-None-Match: {tag}", f"If-None-Match: \"other\", W/{tag}",
                              "If-None-Match: *", f"If-Modified-Since: {date}"):
                status, again, body = page.request("GET", path, [condition])
                self.assertEqual((status, again["etag"], again["cache-control"], body),
                                 (304, tag, policy, b""), (path, condition))
            for condition in ("If-None-Match: \"other\"", "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT",
                              f"If-None-Match: \"other\"\r\nIf-Modified-Since: {date}"):
                self.assertEqual(page.request("GET", path, [condition])[0], 200, (path, condition))

    def test_accept_encoding_picks_the_built_form(self):
        page = Connection(self.port)
        self.addCleanup(page.close)
        decode = {"gzip": gzip.decompress,
                  "br": lambda data: subprocess.run(["brotli", "-d", "-c"], input=data, check=True,
                                                    stdout=subprocess.PIPE).stdout,
                  None: lambda data: data}
        cases = [("gzip, deflate, br", "br"), ("gzip, deflate", "gzip"), ("br;q=0, gzip", "gzip"),
                 ("br;Q=0, gzip", "gzip"), ("br; Q=0", None),
                 ("GZIP", "gzip"), ("gzip;q=0", None), ("identity", None), (None, None)]
        tags = set()
        for accept, coding in cases:
            status, fields, body = page.request("GET", "/page.0123456789.js",
                                                [f"Accept-Encoding: {accept}"] if accept else [])
            self.assertEqual((status, fields.get("content-encoding"), fields["vary"]),
                             (200, coding, "Accept-Encoding"), accept)
            self.assertEqual(decode[coding](body), self.script, accept)
            self.assertEqual(page.request("GET", "/page.0123456789.js",
                                          [f"Accept-Encoding: {accept or 'identity'}",
                                           f"If-None-Match: {fields['etag']}"])[0], 304, accept)
            tags.add((coding, fields["etag"]))
        self.assertEqual(len({tag for _, tag in tags}), 3, "each form its own ETag")
        # Nothing is compressed per request: a file without forms goes as it is, without Vary.
        status, fields, body = page.request("GET", "/manifest.webmanifest", ["Accept-Encoding: gzip, br"])
        self.assertEqual((fields.get("content-encoding"), fields.get("vary"), body), (None, None, b"{}"))
        self.assertEqual(page.request("GET", "/page.0123456789.js.gz")[0], 404, "a form is no file of its own")

    def test_the_server_plays_on_the_board_the_site_was_built_for(self):
        page = WsClient(self.port, new_room(self.port))
        self.assertEqual(page.recv_until("hello")["board"], web().board_digest(SOURCE))
        page.close()
        digest = os.path.join(self.site, web().BOARD_DIGEST_FILE)
        for content, said in ((b"0123456789abcdef\n", ["0123456789abcdef", web().board_digest(SOURCE)]),
                              (None, [web().BOARD_DIGEST_FILE])):
            if content is None:
                os.remove(digest)
            else:
                with open(digest, "wb") as f:
                    f.write(content)
            started = subprocess.run([BINARY, "--port", "0", "--store", os.path.join(self.dir, "other.sqlite"),
                                      "--site", self.site], capture_output=True, text=True, timeout=20)
            self.assertEqual((started.returncode, started.stdout), (1, ""), started.stderr)
            self.assertEqual(len(started.stderr.splitlines()), 1, started.stderr)
            for text in said:
                self.assertIn(text, started.stderr)


if __name__ == "__main__":
    BINARY, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
