#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Clients that misbehave, for the server's tests: what curl and the players will not do.

  clients.py slow HOST PORT           sends a request one byte a second; prints the seconds
                                      until the server dropped it
  clients.py hostile HOST PORT        a table of hostile requests; prints, for each, its name
                                      and the status the server answered (or "closed")
  clients.py flood HOST PORT N        opens N connections, sends half a request on each, drops
                                      them; prints how many it opened
  clients.py hold HOST PORT N         opens N connections that send nothing, then one with a
                                      request; prints "answered" or "waited" (2 s)
  clients.py stall HOST PORT SECONDS  reads a stream one byte a second for SECONDS; prints the
                                      bytes read
"""

import socket
import sys
import time


def connect(host, port, timeout=10.0):
    s = socket.create_connection((host, port), timeout=timeout)
    return s


def status_of(s):
    """The status code of the answer, or "closed" when the server closed without one."""
    data = b""
    try:
        while b"\r\n" not in data:
            chunk = s.recv(4096)
            if not chunk:
                break
            data += chunk
    except (ConnectionResetError, socket.timeout, BrokenPipeError):
        pass
    if not data.startswith(b"HTTP/"):
        return "closed"
    return data.split(b" ", 2)[1].decode()


def slow(host, port):
    s = connect(host, port, timeout=1.0)
    request = b"GET /snapshot HTTP/1.1\r\nHost: x\r\nUser-Agent: " + b"a" * 60 + b"\r\n\r\n"
    start = time.monotonic()
    for byte in request:
        try:
            s.send(bytes([byte]))
            if s.recv(1) == b"":
                break
        except socket.timeout:
            continue
        except (ConnectionResetError, BrokenPipeError):
            break
    print(round(time.monotonic() - start, 1))


HOSTILE = [
    ("overlong-request-line", b"GET /" + b"a" * 40000 + b" HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("overlong-headers", b"GET /state HTTP/1.1\r\nHost: x\r\n" +
     b"".join(b"X-Filler-%d: %s\r\n" % (i, b"b" * 200) for i in range(200)) + b"\r\n"),
    ("traversal", b"GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("encoded-traversal", b"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("traversal-after-route", b"GET /snapshot/../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("bad-method", b"BREW /stream HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("delete", b"DELETE /snapshot HTTP/1.1\r\nHost: x\r\n\r\n"),
    ("post-with-body", b"POST /state HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"),
    ("range", b"GET /state HTTP/1.1\r\nHost: x\r\nRange: bytes=0-3\r\n\r\n"),
    ("garbage", b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03" + b"\x00" * 64 + b"\r\n\r\n"),
    ("no-version", b"GET /state\r\n\r\n"),
    ("pipelined-garbage", b"GET /state HTTP/1.1\r\nHost: x\r\n\r\nNONSENSE \x01\x02\r\n\r\n"),
]


def hostile(host, port):
    for name, request in HOSTILE:
        s = connect(host, port)
        try:
            s.sendall(request)
        except (ConnectionResetError, BrokenPipeError):
            pass
        print(name, status_of(s))
        s.close()


def flood(host, port, n):
    opened = 0
    for i in range(n):
        try:
            s = connect(host, port, timeout=5)
            s.send(b"GET /stream HTTP/1.1\r\nHost: x\r\nX-Half: ")
            opened += 1
            # Dropped mid-request, some with a reset.
            if i % 2:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            s.close()
        except OSError:
            pass
    print(opened)


def hold(host, port, n):
    held = [connect(host, port) for _ in range(n)]
    # One more, with a whole request: answered only if the server serves more than its limit.
    extra = connect(host, port, timeout=2.0)
    extra.sendall(b"GET /state HTTP/1.1\r\nHost: x\r\n\r\n")
    print("answered" if status_of(extra) != "closed" else "waited")
    for s in held + [extra]:
        s.close()


def stall(host, port, seconds):
    s = connect(host, port)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.sendall(b"GET /stream HTTP/1.1\r\nHost: x\r\n\r\n")
    got = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        data = s.recv(1)
        if not data:
            break
        got += 1
        time.sleep(1)
    print(got)


if __name__ == "__main__":
    command, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if command == "slow":
        slow(host, port)
    elif command == "hostile":
        hostile(host, port)
    elif command == "flood":
        flood(host, port, int(sys.argv[4]))
    elif command == "hold":
        hold(host, port, int(sys.argv[4]))
    elif command == "stall":
        stall(host, port, float(sys.argv[4]))
