"""A small WebSocket client on the standard library for the server's tests: it can send what a
browser never would (oversized, binary, malformed frames) and reads frames one at a time."""

import base64
import json
import os
import re
import socket
import struct
import subprocess
import threading
import time

TEXT, BINARY, CLOSE, PING, PONG = 0x1, 0x2, 0x8, 0x9, 0xA


class Closed(Exception):
    """The server closed the connection; code is the WebSocket close code, None without one."""

    def __init__(self, code):
        super().__init__(f"closed with {code}")
        self.code = code


class Refused(Exception):
    """The upgrade was answered with an HTTP status instead of 101."""

    def __init__(self, status):
        super().__init__(f"HTTP {status}")
        self.status = status


class WsClient:
    def __init__(self, port, room, origin="own", host="127.0.0.1", source=None, timeout=5,
                 headers=None, path=None, receive_buffer=None, host_header=None):
        if receive_buffer:
            # Set before the connection opens, so that the window it offers stays small.
            self.sock = socket.socket()
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
            self.sock.settimeout(timeout)
            self.sock.connect((host, port))
        else:
            self.sock = socket.create_connection((host, port), timeout=timeout,
                                                 source_address=(source, 0) if source else None)
        self.buffer = b""
        key = base64.b64encode(os.urandom(16)).decode()
        host_header = host_header or (f"[{host}]:{port}" if ":" in host else f"{host}:{port}")
        lines = [f"GET {path or '/ws?room=' + room} HTTP/1.1", f"Host: {host_header}",
                 "Upgrade: websocket", "Connection: Upgrade", f"Sec-WebSocket-Key: {key}",
                 "Sec-WebSocket-Version: 13"]
        if origin == "own":
            lines.append(f"Origin: http://{host_header}")
        elif origin:
            lines.append(f"Origin: {origin}")
        lines += headers or []
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Refused(None)
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        status = int(head.split(b" ", 2)[1])
        if status != 101:
            raise Refused(status)

    def send_frame(self, opcode, payload, fin=True):
        header = bytes([(0x80 if fin else 0) | opcode])
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def send(self, message):
        """A dict as JSON, or a str or bytes as they are, in one text frame."""
        if isinstance(message, dict):
            message = json.dumps(message)
        if isinstance(message, str):
            message = message.encode()
        self.send_frame(TEXT, message)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise Closed(None)
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def recv(self, deadline=None):
        """The next text message as a dict; answers pings; raises Closed at a close frame, and
        socket.timeout when the deadline (a time.time()) passes first, pings or not."""
        while True:
            if deadline is not None:
                if time.time() >= deadline:
                    raise socket.timeout("deadline")
                self.sock.settimeout(max(0.05, deadline - time.time()))
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == PING:
                self.send_frame(PONG, payload)
            elif opcode == CLOSE:
                raise Closed(struct.unpack(">H", payload[:2])[0] if len(payload) >= 2 else None)
            elif opcode == TEXT:
                return json.loads(payload)

    def recv_until(self, kind):
        """Messages up to and including the first of type kind; returns that one."""
        while True:
            m = self.recv()
            if m["t"] == kind:
                return m

    def recv_rolled(self, n):
        """The die of roll n, skipping what came before it."""
        while True:
            m = self.recv()
            if m["t"] == "rolled" and m["n"] == n:
                return m["die"]

    def quiet(self, seconds=0.3):
        """True when nothing arrives within seconds (the connection stays open)."""
        self.sock.settimeout(seconds)
        try:
            m = self.recv()
        except socket.timeout:
            return True
        finally:
            self.sock.settimeout(5)
        raise AssertionError(f"unexpected message {m}")

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def http_get(port, path, host="127.0.0.1", method="GET"):
    """(status, headers dict in lower case, body) of one plain HTTP request."""
    with socket.create_connection((host, port), timeout=5) as s:
        s.sendall(f"{method} {path} HTTP/1.1\r\nHost: {host}:{port}\r\nConnection: close\r\n\r\n".encode())
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return int(lines[0].split()[1]), headers, body


class Server:
    """mox-server started in its own process group on a free port, with its own store."""

    def __init__(self, binary, store, *args, site=None):
        self.binary, self.store, self.args, self.site = binary, store, list(args), site
        self.process = None
        self.port = 0

    def start(self, port=None):
        command = [self.binary, "--port", str(port if port is not None else self.port or 0),
                   "--store", self.store] + self.args
        if self.site:
            command += ["--site", self.site]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("mox-server: http://"):
            self.process.kill()
            raise AssertionError(f"server did not start: {line!r} {self.process.stderr.read()}")
        self.port = int(re.match(r"mox-server: http://(?:\[[^]]*\]|[^:/]*):(\d+)/", line).group(1))
        self.first_line = line
        return self

    def kill(self):
        os.killpg(self.process.pid, 9)
        self.process.wait()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                return self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.kill()
                raise
        return self.process.returncode if self.process else None

    def alive(self):
        return self.process.poll() is None


class Relay:
    """A TCP relay in front of the server, one upstream connection per client, that on
    freeze() stops passing bytes on the connections it has while they stay open: a link that
    died without a close, as a phone's does when it changes networks."""

    def __init__(self, port):
        self.upstream = port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.frozen = threading.Event()
        self.sockets = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.upstream))
            self.sockets += [client, server]
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    def _pump(self, source, target):
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                return
            if not data:
                return
            if self.frozen.is_set():
                self.frozen.wait()
                while True:  # swallow everything from now on, closing nothing
                    time.sleep(3600)
            try:
                target.sendall(data)
            except OSError:
                return

    def freeze(self):
        self.frozen.set()

    def close(self):
        self.listener.close()
        for s in self.sockets:
            try:
                s.close()
            except OSError:
                pass


def new_room(port):
    status, _, body = http_get(port, "/api/room")
    assert status == 200, status
    return json.loads(body)["room"]


def wait_for(predicate, seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False
