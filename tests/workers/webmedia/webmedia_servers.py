#!/usr/bin/env python3
"""Runs a test program with the web media servers its tests download from,
on free ports of 127.0.0.1 named by KF_MEDIA_PORT and KF_MEDIA_PORT2 (the
same documents and log: a second origin for redirects); KF_MEDIA_DEAD_PORT
names a port where nothing listens.

Documents: a stored one ("PUT /store/NAME" with the bytes as body), or, for
a NAME that is a number, that many bytes (i % 251). Each is served under
  /MODE/NAME
with MODE one of
  range     "Range: bytes=B-" honoured with a 206 and its Content-Range
  norange   the Range header ignored: always the whole document with a 200
  cutonce   the first GET of NAME is cut off after half its body (the
            connection closes); later ones behave as range
  badrange  a Range is answered with a 206 for another first byte
  basic     as range, for the user "tester" with the password "Secret1"
  held      as range, the first half of the body, then a byte every
            quarter of a second (a server slow but sending) until
            "PUT /release/NAME" (or a reset) lets the rest go
  late      the whole document with a 200, its header one line at a time
            and its first thousand bytes apart, each after a pause
  plain     as range, without an ETag (nothing tells one version from another)
  limited   the first GET of NAME is refused with a 503 and its page; later
            ones behave as range
  r416      a Range is answered with a 416 and its page
  shortrange  a Range is answered with its first ten bytes
  weak      as cutonce, with a weak ETag and a Last-Modified date that
            stays when the document changes; a range is sent while
            "If-Range" names that date
  sameday   as cutonce, without an ETag, with a Last-Modified date equal
            to the answer's Date (a date that cannot tell two versions of
            that second apart); a range is sent while "If-Range" names it
  dated     as sameday, the Date an hour after the Last-Modified date
  weak206   as cutonce; a Range is answered whatever "If-Range" names, with
            a 206 of the version that follows, NAME.new, under its weak ETag
  swap      a Range is answered with the header of a 200 of NAME.new (its
            ETag and length), and the close before its first byte
  r416flood a Range is answered with a 416 and a page of 8 MiB
  stall     a 200 with its length, its ETag and the first half of its
            body (at least 1000 bytes), then nothing until the client goes
  rst       a 200 with its length and half its body, then, once the client
            has received all of it and a moment later, a reset, which the
            log records as "reset /rst/NAME" after it
  rstfirst  a GET is answered with a reset before the answer's first byte
  closefirst  a GET is answered with the close before the answer's first
            byte
  closebody a GET is answered with the header of a 200 and its length, then
            the close before the body's first byte
  closeunsized  as closebody, the header naming no length, nor HEAD's
  chunked   a GET is answered with a 200 in two chunks and the last, then
            the close; HEAD names no length
  chunkedcut  as chunked, the close coming in the middle of the second
            chunk, three quarters of the document sent
  unsized   a 200 naming no length, in no chunks, that the close ends;
            HEAD names no length
            (these four answer HEAD with the ETag, as range does)
  headgone  HEAD is answered with the close before its first byte; GET
            as range
  getrefused  HEAD as range; GET is answered with a 403 and its page
  retotal   as cutonce, HEAD naming no length; a Range is answered with a
            206 for a document 20,000 bytes longer, with the same ETag
  multipart as cutonce, HEAD naming no length; a Range is answered with
            the rest as a multipart/byteranges 206, whose Content-Range
            ("bytes B-E/*") has the exact length of the framed body
  chunkcut  as cutonce, HEAD naming no length and the cut 200 chunked
  bare206   a Range is answered with a 206 of NAME.new naming no
            validator (no ETag, no Last-Modified)
  twotags206  a Range is answered with a 206 of NAME.new under two ETag
            fields: the one "If-Range" named, then NAME.new's own
  short206  a Range is answered with a chunked 206 of "x" bytes, one fewer
            than its Content-Range names
  gzip206   a Range is answered with a chunked 206 of the rest coded gzip
  gzip200   the whole document coded gzip, for HEAD as well
  lowerweak as cutonce, the ETag written w/"..." (no valid tag); a Range
            is answered with a 206 of NAME.new under the same text
A cut is made once for each mode and NAME.
Each document has a strong ETag of its bytes (but under plain and weak),
or the one set by "PUT /tag/NAME"; a range is sent only while "If-Range"
names that tag.
and further
  /plan/NAME  NAME in the modes set by "PUT /plan/NAME" (blank-separated),
              one for each GET in turn, the last for every GET after it;
              HEAD answers as the next GET's mode does: the address stays
              while the server changes
  /route/NAME a redirect to the addresses set by "PUT /route/NAME"
              (blank-separated), one for each request in turn, the last
              for every request after it
  /status/N   status N;   /loop/N   a redirect to /loop/N+1, for ever
  /self/CODE/NAME    a redirect with status CODE to itself
  /bounce/CODE/NAME  a redirect with status CODE to the same address on
              the other server, which sends it back
              (both for ever, until a /reset: then a 404, which the log
              records as "ended PATH": a client that never stops, Wine's
              moniker, stops there)
  /selfheld/CODE/NAME  as /self/CODE/NAME, but its third request and
              every later one are held unanswered until a /reset (then a
              404): a loop a user can cancel while it is under way
  /away/PATH  a redirect to /PATH on the second server
  /hostile/NAME  for GET the answer NAME of hostile_answers.py, for HEAD
              a plain 200 of 5 bytes (the trickle trickles for both); under
              /hostile/unsized-NAME the HEAD answer names no length
  /log        the request lines so far ("METHOD PATH RANGE", and "+auth"
              when the request carried credentials), one a line
  /reset      forgets the log, the cut-offs, the plans, routes and tags,
              and releases every held document
Every answer closes the connection (HTTP/1.0 style); error pages and
redirects carry a page.

Usage: webmedia_servers.py COMMAND [ARGS...]; exits with COMMAND's code."""
import base64
import fcntl
import gzip
import hashlib
import os
import socket
import socketserver
import struct
import subprocess
import sys
import termios
import threading
import time

NET_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net")
sys.path[:0] = [os.path.join(NET_TESTS, "http"), NET_TESTS]
import hostile_answers  # noqa: E402
from loopback_servers import refused_port  # noqa: E402

STORE, CUT, LIMITED, LOG = {}, set(), set(), []
LOOPING, ENDED = set(), set()  # redirect loops by path: running, and ended by a reset
PLANS, ROUTES, TAGS = {}, {}, {}
RELEASES = {}  # NAME: the event that lets a held document's rest go
LOCK = threading.Lock()
BASIC = "Basic " + base64.b64encode(b"tester:Secret1").decode()
SECOND_PORT = [0]
PORTS = []  # of both servers
WEAK_DATE = "Tue, 01 Dec 2026 10:00:00 GMT"
LATER_DATE = "Tue, 01 Dec 2026 11:00:00 GMT"


def strong_tag(data):
    return f'"{hashlib.sha256(data).hexdigest()[:16]}"'


def next_step(steps, name, consume):
    """The next of the steps kept for NAME (None when none); the last one stays."""
    with LOCK:
        queue = steps.get(name, [])
        if not queue:
            return None
        return queue.pop(0) if consume and len(queue) > 1 else queue[0]


def wait_until_received(connection):
    """Returns once the peer has acknowledged every byte sent: a reset then
    drops nothing of it (one that comes with bytes still unsent drops them,
    and the client would see a shorter cut). A minute is a fault's bound."""
    ends = time.monotonic() + 60
    while unacknowledged(connection) and time.monotonic() < ends:
        time.sleep(0.01)


def unacknowledged(connection):
    """The bytes of the connection's send queue its peer has not yet
    acknowledged (Linux's SIOCOUTQ)."""
    return struct.unpack("i", fcntl.ioctl(connection.fileno(), termios.TIOCOUTQ, b"\0" * 4))[0]


def release(name):
    with LOCK:
        return RELEASES.setdefault(name, threading.Event())


def document(name):
    if name in STORE:
        return STORE[name]
    return bytes(i % 251 for i in range(int(name))) if name.isdigit() else None


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        try:
            self.answer()
        except (ConnectionError, OSError, ValueError):
            pass

    @staticmethod
    def header_lines(status, body=b"", headers=(), length=None, sized=True):
        lines = [f"HTTP/1.1 {status} Reason {status}", "Connection: close"] + list(headers)
        if sized:
            lines.append(f"Content-Length: {len(body) if length is None else length}")
        return lines

    def send(self, status, body=b"", headers=(), length=None, sized=True):
        lines = self.header_lines(status, body, headers, length, sized)
        self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        if self.method != "HEAD":
            self.wfile.write(body)

    def send_late(self, data):
        lines = self.header_lines(200, data, ["Accept-Ranges: bytes"]) + [""]
        pieces = [line.encode("latin-1") + b"\r\n" for line in lines]
        if self.method != "HEAD":
            pieces += [data[:1000], data[1000:]]
        for piece in pieces:
            self.wfile.write(piece)
            self.wfile.flush()
            time.sleep(0.15)

    def answer(self):
        line = self.rfile.readline().decode("latin-1").strip()
        self.method, target, _ = line.split(" ", 2)
        headers = {}
        while (header := self.rfile.readline().decode("latin-1").strip()):
            name, _, value = header.partition(":")
            headers[name.strip().lower()] = value.strip()
        body = self.rfile.read(int(headers.get("content-length", "0")))
        parts = target.split("?")[0].strip("/").split("/")
        asked = headers.get("range", "")
        credentials = " +auth" if "authorization" in headers else ""
        with LOCK:
            LOG.append(f"{self.method} /{'/'.join(parts)} {asked}".rstrip() + credentials)
        mode, name = parts[0], "/".join(parts[1:])
        if mode == "store":
            with LOCK:
                STORE[name] = body
            return self.send(200)
        if self.method == "PUT" and mode == "release":
            release(name).set()
            return self.send(200)
        if self.method == "PUT" and mode in ("plan", "route", "tag"):
            with LOCK:
                kept = {"plan": PLANS, "route": ROUTES, "tag": TAGS}[mode]
                kept[name] = body.decode() if mode == "tag" else body.decode().split()
            return self.send(200)
        if mode == "route":
            return self.send(302, headers=[f"Location: {next_step(ROUTES, name, True)}"])
        if mode == "plan":
            mode = next_step(PLANS, name, self.method == "GET") or "range"
        if mode == "log":
            with LOCK:
                return self.send(200, "".join(line + "\n" for line in LOG[:-1]).encode())
        if mode == "reset":
            with LOCK:
                LOG.clear()
                CUT.clear()
                LIMITED.clear()
                PLANS.clear()
                ROUTES.clear()
                TAGS.clear()
                ENDED.update(LOOPING)
                for held in RELEASES.values():
                    held.set()
                RELEASES.clear()
            return self.send(200)
        if mode == "status":
            return self.send(int(name), b"status body")
        if mode == "loop":
            return self.send(302, b"<p>moved on</p>", headers=[f"Location: /loop/{int(name) + 1}"])
        if mode in ("self", "bounce"):
            path = "/" + "/".join(parts)
            with LOCK:
                ended = path in ENDED
                LOOPING.add(path)
                if ended:
                    LOG.append(f"ended {path}")
            if ended:
                return self.send(404, b"no more")
        if mode == "selfheld":
            with LOCK:
                asked = sum(line.split(" ")[1:2] == [f"/{'/'.join(parts)}"] for line in LOG)
            if asked >= 3:
                release("/".join(parts)).wait()
                return self.send(404, b"no more")
        if mode in ("self", "selfheld"):
            return self.send(int(parts[1]), b"<p>moved</p>", headers=[f"Location: /{'/'.join(parts)}"])
        if mode == "bounce":
            other = PORTS[1] if self.server.server_address[1] == PORTS[0] else PORTS[0]
            return self.send(int(parts[1]), b"<p>moved</p>",
                             headers=[f"Location: http://127.0.0.1:{other}/{'/'.join(parts)}"])
        if mode == "away":
            return self.send(302, headers=[f"Location: http://127.0.0.1:{SECOND_PORT[0]}/{name}"])
        if mode == "hostile":
            unsized = name.startswith("unsized-")
            name = name.removeprefix("unsized-")
            if self.method == "HEAD" and unsized:
                self.wfile.write(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
                return
            if self.method == "HEAD" and name != "trickle":
                return self.send(200, length=5)
            return hostile_answers.answer(self.connection, name)
        data = document(name)
        if mode == "late" and data is not None:
            return self.send_late(data)
        if mode == "rst" and data is not None and self.method == "GET":
            self.send(200, data[:len(data) // 2], length=len(data))
            self.wfile.flush()
            wait_until_received(self.connection)
            # Wine's moniker that has read it all when the reset comes
            # reports nothing more and never returns, the road the tests of
            # a stalled download take; one that reads after the reset (a
            # loaded machine's) reports the cut, which they take as well.
            time.sleep(0.3)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            with LOCK:
                LOG.append(f"reset /{mode}/{name}")
            return
        if mode == "stall" and data is not None and self.method == "GET":
            self.send(200, data[:max(1000, len(data) // 2)], length=len(data),
                      headers=[f"ETag: {TAGS.get(name) or strong_tag(data)}"])
            self.wfile.flush()
            self.rfile.read(1)
            return
        cutting = ("cutonce", "weak", "retotal", "multipart", "sameday", "dated", "weak206", "chunkcut", "lowerweak")
        modes = ("range", "norange", "badrange", "basic", "plain", "limited", "r416", "shortrange", "swap",
                 "r416flood", "stall", "rst", "rstfirst", "closefirst", "closebody", "closeunsized", "chunked",
                 "chunkedcut", "unsized", "bare206", "twotags206", "short206", "gzip206", "gzip200", "headgone", "getrefused",
                 "held") + cutting
        if data is None or mode not in modes:
            return self.send(404, b"no such document")
        with LOCK:
            own_tag = TAGS.get(name) or strong_tag(data)
        tag = [] if mode == "plain" else [f'ETag: {own_tag}']
        if mode == "weak":
            tag = [f"ETag: W/{tag[0][6:]}", f"Last-Modified: {WEAK_DATE}"]
        if mode == "lowerweak":
            tag = [f"ETag: w/{own_tag}"]
        if mode == "gzip200":
            coded = gzip.compress(data)
            return self.send(200, coded, headers=tag + ["Content-Encoding: gzip"])
        if mode in ("sameday", "dated"):
            tag = [f"Last-Modified: {WEAK_DATE}", f"Date: {WEAK_DATE if mode == 'sameday' else LATER_DATE}"]
        if self.method == "HEAD" and mode in ("retotal", "multipart", "chunkcut"):
            return self.send(200, headers=tag, sized=False)
        if mode == "headgone" and self.method == "HEAD":
            return
        if mode == "getrefused" and self.method == "GET":
            return self.send(403, b"not for you")
        if mode == "unsized":
            return self.send(200, data, headers=tag, sized=False)
        if mode in ("chunked", "chunkedcut"):
            self.send(200, headers=tag + ["Transfer-Encoding: chunked"], sized=False)
            if self.method == "HEAD":
                return
            half = len(data) // 2
            self.wfile.write(b"%x\r\n" % half + data[:half] + b"\r\n")
            rest = data[half:]
            self.wfile.write(b"%x\r\n" % len(rest))
            if mode == "chunkedcut":
                return self.wfile.write(rest[:len(rest) // 2])
            return self.wfile.write(rest + b"\r\n0\r\n\r\n")
        if mode in ("rstfirst", "closefirst", "closebody", "closeunsized"):
            sized = mode != "closeunsized"
            if self.method == "HEAD":
                return self.send(200, data, headers=tag, sized=sized)
            if mode in ("closebody", "closeunsized"):
                lines = self.header_lines(200, data, headers=tag, sized=sized)
                self.wfile.write(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
            elif mode == "rstfirst":
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return  # the connection closes (a reset without linger) as the answer ends
        if mode == "limited" and self.method == "GET":
            with LOCK:
                first = name not in LIMITED
                LIMITED.add(name)
            if first:
                return self.send(503, b"<html>" + b"slow down " * 298 + b"</html>", headers=["Retry-After: 1"])
        if mode == "basic" and headers.get("authorization") != BASIC:
            return self.send(401, b"who are you", headers=['WWW-Authenticate: Basic realm="kf"'])
        begin = int(asked[6:].split("-")[0]) if asked.startswith("bytes=") else None
        if "if-range" in headers and [f"ETag: {headers['if-range']}"] != tag and headers["if-range"] != WEAK_DATE:
            begin = None  # another version: the whole of it
        if mode in cutting and self.method == "GET":
            with LOCK:
                first = (mode, name) not in CUT
                CUT.add((mode, name))
            if first and mode == "chunkcut" and begin is None:
                self.send(200, headers=tag + ["Transfer-Encoding: chunked"], sized=False)
                half = data[:len(data) // 2]
                self.wfile.write(b"%x\r\n" % len(half) + half + b"\r\n")
                return
            if first:
                part = data[begin or 0:]
                self.send(200 if begin is None else 206, part[:len(part) // 2], length=len(part), headers=tag + (
                    [f"Content-Range: bytes {begin}-{len(data) - 1}/{len(data)}"] if begin is not None else []))
                return
        if mode == "held" and begin is None and self.method == "GET":
            released = release(name)
            offset = len(data) // 2
            self.send(200, data[:offset], length=len(data), headers=tag)
            self.wfile.flush()
            while not released.wait(0.25) and offset < len(data) - 1:
                self.wfile.write(data[offset:offset + 1])
                self.wfile.flush()
                offset += 1
            released.wait()
            self.wfile.write(data[offset:])
            return
        if begin is None or mode == "norange":
            return self.send(200, data, headers=["Accept-Ranges: bytes"] + tag)
        newer = document(name + ".new") or b""
        rest = f"Content-Range: bytes {begin}-{len(data) - 1}/{len(data)}"
        chunked = ["Transfer-Encoding: chunked", rest]
        if mode in ("bare206", "twotags206", "lowerweak"):
            named = {"bare206": [], "twotags206": tag + [f"ETag: {strong_tag(newer)}"], "lowerweak": tag}[mode]
            return self.send(206, newer[begin:], headers=named + [
                f"Content-Range: bytes {begin}-{len(newer) - 1}/{len(newer)}"])
        if mode in ("short206", "gzip206"):
            body = b"x" * (len(data) - begin - 1) if mode == "short206" else gzip.compress(data[begin:])
            coding = ["Content-Encoding: gzip"] if mode == "gzip206" else []
            self.send(206, headers=tag + coding + chunked, sized=False)
            self.wfile.write(b"%x\r\n" % len(body) + body + b"\r\n0\r\n\r\n")
            return
        if mode == "retotal":
            longer = data + b"r" * 20000
            return self.send(206, longer[begin:], headers=tag + [
                f"Content-Range: bytes {begin}-{len(longer) - 1}/{len(longer)}"])
        if mode == "weak206":
            newer = document(name + ".new")
            return self.send(206, newer[begin:], headers=[f"ETag: W/{strong_tag(newer)}",
                                                          f"Content-Range: bytes {begin}-{len(newer) - 1}/{len(newer)}"])
        if mode == "swap":
            newer = document(name + ".new")
            return self.send(200, b"", length=len(newer), headers=[f"ETag: {strong_tag(newer)}"])
        if mode == "r416flood":
            self.send(416, b"", length=8 << 20, headers=[f"Content-Range: bytes */{len(data)}"])
            for _ in range(128):
                self.wfile.write(b"<p>no such range</p>" * 3276 + b"\n" * 16)
            return
        if mode == "multipart":
            framed = (f"--cut\r\nContent-Type: application/octet-stream\r\n"
                      f"Content-Range: bytes {begin}-{len(data) - 1}/{len(data)}\r\n\r\n").encode()
            framed += data[begin:] + b"\r\n--cut--\r\n"
            return self.send(206, framed, headers=tag + ["Content-Type: multipart/byteranges; boundary=cut",
                                                         f"Content-Range: bytes {begin}-{begin + len(framed) - 1}/*"])
        if mode == "r416":
            return self.send(416, b"<html>no such range</html>", headers=[f"Content-Range: bytes */{len(data)}"])
        shown = begin + 1 if mode == "badrange" else begin
        end = begin + 9 if mode == "shortrange" else len(data) - 1
        return self.send(206, data[begin:end + 1], headers=tag + [f"Content-Range: bytes {shown}-{end}/{len(data)}"])


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    servers = [Server(("127.0.0.1", 0), Handler) for _ in range(2)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    SECOND_PORT[0] = servers[1].server_address[1]
    PORTS.extend(server.server_address[1] for server in servers)
    dead = refused_port()
    env = dict(os.environ, KF_MEDIA_PORT=str(servers[0].server_address[1]), KF_MEDIA_PORT2=str(SECOND_PORT[0]),
               KF_MEDIA_DEAD_PORT=str(dead.getsockname()[1]))
    code = subprocess.call(sys.argv[1:], env=env)
    for server in servers:
        server.shutdown()
    dead.close()
    sys.exit(code)


if __name__ == "__main__":
    main()
