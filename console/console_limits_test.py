#!/usr/bin/python3
"""What one client without (or with) a password can take of `vxctl serve`.

Usage: console_limits_test.py VXCTL CASE. Runs the console on a home of its own on a free
port of 127.0.0.1 and plays CASE against it from 127.0.0.x addresses (all loopback). Memory
is the server process's peak resident size (VmHWM), reset after a login (the password hash
takes 64 MiB for each) and read after the requests; it may grow by the one body a session may send,
never by what a request sends beyond that.
"""
import concurrent.futures
import http.client
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

VXCTL, CASE = sys.argv[1:3]
PASSWORD = "limits test"
MIB = 1 << 20
# The server may grow this much at most while a request is refused.
MEMORY_SLACK = 64 * MIB


class Console:
    def __init__(self, home, *options):
        subprocess.run([VXCTL, "--home", home, "serve", "--set-password"],
                       input=PASSWORD.encode() + b"\n", check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.process = subprocess.Popen([VXCTL, "--home", home, "serve", "--listen",
                                         "127.0.0.1:0", *options], stdout=subprocess.PIPE, text=True)
        url = self.process.stdout.readline().strip().rsplit(" ", 1)[-1]
        self.port = urllib.parse.urlsplit(url).port
        self.host = "127.0.0.1:%d" % self.port

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)

    def reset_peak_memory(self):
        """Makes the peak the present resident size (Linux's clear_refs 5); that size."""
        with open("/proc/%d/clear_refs" % self.process.pid, "w") as refs:
            refs.write("5")
        return self.peak_memory()

    def peak_memory(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            return int(re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1)) * 1024

    def request(self, method, path, body=None, headers=None, source="127.0.0.1"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60,
                                                source_address=(source, 0))
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()

    def login(self, password=PASSWORD, source="127.0.0.1"):
        return self.request("POST", "/login", urllib.parse.urlencode({"password": password}),
                            {"Content-Type": "application/x-www-form-urlencoded"}, source)

    def session(self):
        """The headers of a logged-in client: its cookie and CSRF token."""
        status, headers, _ = self.login()
        assert status == 303, status
        cookie = headers["Set-Cookie"].split(";")[0]
        status, _, body = self.request("GET", "/api/session", headers={"Cookie": cookie})
        assert status == 200, status
        csrf = re.search(rb'"csrf":"([0-9a-f]+)"', body).group(1).decode()
        return {"Cookie": cookie, "X-CSRF-Token": csrf}

    def raw(self, source="127.0.0.1"):
        return socket.create_connection(("127.0.0.1", self.port), timeout=60,
                                        source_address=(source, 0))


def answer_or_close(sock, timeout=60):
    """The status of the answer on `sock`, or None when the server closed it without one."""
    sock.settimeout(timeout)
    data = b""
    try:
        while b"\r\n" not in data:
            piece = sock.recv(4096)
            if not piece:
                break
            data += piece
    except (ConnectionResetError, BrokenPipeError):
        pass
    match = re.match(rb"HTTP/1\.[01] (\d{3})", data)
    return int(match.group(1)) if match else None


def stream(sock, head, pieces):
    """Sends `head`, then the pieces until the server answers or closes; the bytes sent."""
    sock.sendall(head)
    sent = 0
    for piece in pieces:
        if select.select([sock], [], [], 0)[0]:
            break
        try:
            sock.sendall(piece)
        except (ConnectionResetError, BrokenPipeError):
            break
        sent += len(piece)
    return sent


def chunks(total, size=MIB):
    piece = b"%x\r\n" % size + b"A" * size + b"\r\n"
    for _ in range(total // size):
        yield piece


def chunked_bodies_far_beyond_the_limit_are_refused_with_memory_flat(console):
    # A login takes the password hash's own 64 MiB: before the baseline.
    session = console.session()
    before = console.reset_peak_memory()
    head = ("POST /api/import?kind=reg HTTP/1.1\r\nHost: %s\r\nTransfer-Encoding: chunked\r\n"
            "Content-Type: application/octet-stream\r\n" % console.host)
    # Without a session: 401 before a byte of the body is read.
    with console.raw() as sock:
        sent = stream(sock, (head + "\r\n").encode(), chunks(1024 * MIB))
        assert answer_or_close(sock) == 401
    assert sent < 1024 * MIB, sent
    # The login form is the one body read without a session, and only a small one.
    with console.raw() as sock:
        sent = stream(sock, (head.replace("/api/import?kind=reg", "/login") + "\r\n").encode(),
                      chunks(1024 * MIB))
        assert answer_or_close(sock) in (413, None)
    assert sent < 1024 * MIB, sent
    # With one: cut at the upload limit, not read to its end.
    extra = "".join("%s: %s\r\n" % item for item in session.items())
    with console.raw() as sock:
        sent = stream(sock, (head + extra + "\r\n").encode(), chunks(1024 * MIB))
        assert answer_or_close(sock) in (413, None)
    assert sent < 1024 * MIB, sent
    growth = console.peak_memory() - before
    assert growth < MEMORY_SLACK, growth
    print("1 GiB chunked: sent %d MiB before the cut, peak memory grew %d KiB"
          % (sent // MIB, growth // 1024))


def gzip_bodies_are_never_inflated(console):
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(MIB)
    bomb = b"".join(compressor.compress(zeros) for _ in range(512)) + compressor.flush()
    session = console.session()
    before = console.reset_peak_memory()
    headers = {"Content-Encoding": "gzip", "Content-Type": "application/octet-stream"}
    status, _, _ = console.request("POST", "/api/import?kind=reg", bomb, headers)
    assert status == 401, status
    headers.update(session)
    status, _, body = console.request("POST", "/api/import?kind=reg", bomb, headers)
    # The compressed bytes are the upload: not a .reg file.
    assert status == 400, (status, body)
    growth = console.peak_memory() - before
    assert growth < MEMORY_SLACK, growth
    print("%d KiB gzip of 512 MiB: peak memory grew %d KiB" % (len(bomb) // 1024, growth // 1024))


def a_million_headers_are_refused(console):
    before = console.reset_peak_memory()
    with console.raw() as sock:
        head = ("GET /metrics HTTP/1.1\r\nHost: %s\r\n" % console.host).encode()
        sent = stream(sock, head, (b"X-Filler: x\r\n" * 10000 for _ in range(100)))
        assert answer_or_close(sock) in (413, 431, None)
    assert sent < 100 * 10000 * 13, sent
    growth = console.peak_memory() - before
    assert growth < MEMORY_SLACK, growth
    # Many small ones that fit in the head's buffer are refused by their number.
    many = dict(("X-Filler-%d" % i, "x") for i in range(150))
    assert console.request("GET", "/metrics", headers=many)[0] == 431
    print("a million headers: %d KiB sent before the refusal, peak memory grew %d KiB"
          % (sent // 1024, growth // 1024))


def slow_connections_do_not_hold_back_a_logged_in_user(console):
    session = console.session()
    per_address = 32
    slow = []
    for source in ("127.0.0.3", "127.0.0.4"):
        for _ in range(per_address):
            sock = console.raw(source)
            sock.sendall(("GET /metrics HTTP/1.1\r\nHost: %s\r\n" % console.host).encode())
            slow.append(sock)
    # 64 slow heads are held open, and a logged-in user is answered meanwhile.
    status, _, body = console.request("GET", "/api/jobs", headers=session)
    assert status == 200, status
    for sock in slow:
        sock.setblocking(False)
        try:
            assert sock.recv(1) != b"", "a slow connection was closed early"
        except BlockingIOError:
            pass
    # One more from an address that has its share is closed at once.
    with console.raw("127.0.0.3") as extra:
        extra.settimeout(30)
        assert extra.recv(1) == b""
    # Nobody may take longer than the head deadline for a head, however slowly it comes.
    deadline = time.monotonic() + 60
    open_ones = list(slow)
    while open_ones and time.monotonic() < deadline:
        for sock in select.select(open_ones, [], [], 1)[0]:
            try:
                sock.recv(4096)
            except OSError:
                pass
            open_ones.remove(sock)
            sock.close()
    assert not open_ones, "%d slow heads still open" % len(open_ones)
    status, _, _ = console.request("GET", "/api/jobs", headers=session, source="127.0.0.3")
    assert status == 200, status
    print("64 slow connections held, a logged-in request answered, all cut at the deadline")


def the_login_slowdown_is_per_address_and_one_step(console):
    guesser = "127.0.0.2"
    for _ in range(3):
        assert console.login("guess", guesser)[0] == 401
    assert console.login("guess", guesser)[0] == 429
    # The right password from another address is never held back.
    assert console.login()[0] == 303
    # Waits of 1, 2 and 4 s pass with one guess each; the next wait is 8 s.
    for wait in (1, 2, 4):
        time.sleep(wait + 0.2)
        assert console.login("guess", guesser)[0] == 401
    time.sleep(8.2)
    with concurrent.futures.ThreadPoolExecutor(16) as pool:
        statuses = sorted(pool.map(lambda _: console.login("guess", guesser)[0], range(16)))
    # Sixteen guesses at once after the wait: one is tried, fifteen must wait.
    assert statuses == [401] + [429] * 15, statuses
    assert console.login()[0] == 303
    print("per-address slowdown: 16 parallel guesses gave", statuses.count(401), "try")


def logins_from_many_addresses_at_once_keep_memory_flat(console):
    console.session()
    before = console.reset_peak_memory()
    sources = ["127.0.1.%d" % i for i in range(1, 33)]
    with concurrent.futures.ThreadPoolExecutor(32) as pool:
        statuses = list(pool.map(lambda source: console.login("guess", source)[0], sources))
    assert statuses == [401] * 32, statuses
    growth = console.peak_memory() - before
    # Each password check takes 64 MiB; only a couple run at once.
    assert growth < 3 * 64 * MIB, growth
    print("32 logins at once from 32 addresses: peak memory grew %d MiB" % (growth // MIB))


def only_the_listen_address_and_the_host_names_given_are_served(console):
    for host, status in [(console.host, 200), ("sched.example:%d" % console.port, 200),
                         ("SCHED.example", 200), ("rebound.example:%d" % console.port, 421),
                         ("localhost:%d" % console.port, 421)]:
        for path in ("/login", "/metrics"):
            got = console.request("GET", path, headers={"Host": host})[0]
            assert got == status, (host, path, got)
    print("Host: the listen address and --host-name served, other names 421")


OPTIONS = {only_the_listen_address_and_the_host_names_given_are_served.__name__:
           ["--host-name", "sched.example"]}


def main():
    case = globals()[CASE]
    with tempfile.TemporaryDirectory() as home:
        console = Console(home, *OPTIONS.get(CASE, []))
        try:
            case(console)
        finally:
            console.stop()


if __name__ == "__main__":
    main()
