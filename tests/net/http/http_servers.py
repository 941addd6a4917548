#!/usr/bin/env python3
"""Runs a test program with the HTTP servers its tests talk to, on free
ports of 127.0.0.1, named by environment variables:

KF_HTTP_PORT, KF_HTTP_PORT2  two servers with the same routes (a second
                             port for redirects to another origin)
KF_HTTP_REFUSED_PORT         a port nothing listens on
KF_TUNNEL_PORT               a CONNECT proxy for anyone ("inline.test" gets
                             an HTTP answer in the packet of the 200,
                             "framed.test" too, after a 200 that names a
                             length and chunks)
KF_TUNNEL_AUTH_PORT          a CONNECT proxy offering Basic and Digest that
                             takes only Digest (user "proxyuser", "proxypw")
KF_TUNNEL_HTTP10_PORT        an HTTP/1.0 CONNECT proxy that closes after its
                             407 and takes Basic on the next connection
KF_TUNNEL_NTLM_PORT          a CONNECT proxy that takes NTLM (the user and
                             password of the /ntlm route); "inline.test"
                             gets a body that tells whether the negotiate
                             request asked to keep the connection
KF_NTLM_PROXY_PORT           a proxy for absolute request targets that asks
                             for NTLM with 407 before it answers the route
KF_TUNNEL_ENDLESS_PORT       a CONNECT proxy whose 407 page is chunked and
                             never ends
KF_SOCKS_PORT                a SOCKS 4, 4A and 5 server (SOCKS 5 user
                             "socksuser", password "sockspw" when the client
                             offers them) that connects to the destination;
                             for the destination "long.reply" it answers
                             with a 255-byte bound name and, in the same
                             packet, an HTTP answer of its own

Routes (the path of an absolute request target counts, so the servers
also answer as a proxy would):
  /echo                the request header and body as the body
  /sized/N             N bytes (i % 251), with Content-Length
  /chunked             "hello world" in two chunks and a trailer
  /range/N, /norange/N N bytes; /range honours "Range: bytes=B-", "B-E"
                       and "-S" with 206; /shortrange answers any range
                       with its first ten bytes
  /closes-next/N       N bytes; a later request on the same connection
                       finds it closed
  /redirect?to=U&code=C  a redirect to U (URL-quoted)
  /loop/N              a redirect to /loop/N+1, for ever
  /basic, /digest, /digest-authint, /ntlm, /ntlm-bad   authentication
                       (/ntlm's answer ends with the request's body)
  /status/N            status N with a short body
  /slow                a header and part of the body, then silence until the
                       client goes
  /hostile/NAME        a response broken in one way (HOSTILE below, and the
                       answers of hostile_answers.py)
A connection serves requests until the client closes it or a response
says "Connection: close" (every answer to an HTTP/1.0 request does).

Usage: http_servers.py COMMAND [ARGS...]; exits with COMMAND's code."""
import base64
import hashlib
import hmac
import os
import socket
import socketserver
import struct
import subprocess
import sys
import threading
import time
import urllib.parse

import hostile_answers

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback_servers import refused_port  # noqa: E402

USER, PASSWORD = "tester", "Secret1"
# MD4 of the password as UTF-16LE: OpenSSL 3 refuses MD4, so it is written here.
NT_HASH = bytes.fromhex("ed50bdc9faa370e31ac4ee119fd51f48")
REALM, NONCE, OPAQUE = "kf", "dcd98b7102dd2f0e8b11d0f600bfb0c093", "5ccc069c403ebaf9f0171e9517f40e41"


def body_bytes(count):
    return bytes(i % 251 for i in range(count))


HOSTILE = {
    "truncated": b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + b"x" * 50,
    "chunk-truncated": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
    "chunk-overflow": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      b"1ffffffffffffffff\r\nabc\r\n0\r\n\r\n",
    "chunk-nosize": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
    "long-line": b"HTTP/1.1 200 OK\r\nX-Long: " + b"a" * 70000 + b"\r\nContent-Length: 2\r\n\r\nok",
    "big-header": b"HTTP/1.1 200 OK\r\n" + b"X-Filler: " + b"b" * 90 + b"\r\n" * 1 +
                  (b"X-Filler: " + b"b" * 90 + b"\r\n") * 700 + b"Content-Length: 2\r\n\r\nok",
    "negative-length": b"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nuntil the close",
    "no-status": b"HTTP/1.1 abc\r\nContent-Length: 2\r\n\r\nok",
    "header-cut": b"HTTP/1.1 200 OK\r\nContent-",
    "nothing": b"",
    "headerless": b"<HTML>\r\n<body>page</body>\r\n",
    "status-2000": b"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nok",
    "status-abc-200": b"HTTP/1.1 abc 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "empty-first-line": b"\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "not-http": b"ICY 200 OK\r\nContent-Length: 2\r\n\r\nok",
    "early-hints": b"HTTP/1.1 103 Early Hints\r\nLink: </style.css>\r\nContent-Length: 99\r\n\r\n"
                   b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
    "switching": b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\nnot http",
    "te-blank-colon": b"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
    "length-blank-colon": b"HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\nhello, and more",
    "location-200": b"HTTP/1.1 200 OK\r\nLocation: /sized/10\r\nContent-Length: 5\r\n\r\nhello",
    "location-404": b"HTTP/1.1 404 Not Found\r\nLocation: /sized/10\r\nContent-Length: 4\r\n\r\ngone",
    # Longer than 32 bits can count: 4 GiB and 10 bytes, of which 20 come.
    "huge-length": b"HTTP/1.1 200 OK\r\nContent-Length: 4294967306\r\n\r\n" + b"h" * 20,
}


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.buffer = b""
        self.served = 0  # requests answered on this connection
        self.ntlm_challenge = None
        self.http10 = False

    def read_request(self):
        while b"\r\n\r\n" not in self.buffer:
            data = self.request.recv(65536)
            if not data:
                return None
            self.buffer += data
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, target, version = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        length = int(headers.get("content-length", "0"))
        while len(self.buffer) < length:
            self.buffer += self.request.recv(65536)
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        return method, target, version, headers, head + b"\r\n\r\n", body

    def handle(self):
        try:
            while True:
                request = self.read_request()
                if request is None or not self.answer(*request):
                    return
                self.served += 1
        except (ConnectionError, OSError):
            pass

    def send(self, status, body=b"", headers=(), version="HTTP/1.1", keep=True):
        lines = [f"{version} {status} Reason {status}"] + list(headers)
        lines.append(f"Content-Length: {len(body)}")
        if not keep:
            lines.append("Connection: close")
        elif self.http10:
            lines.append("Connection: keep-alive")
        self.request.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body)
        return keep

    def answer(self, method, target, version, headers, raw, body):
        url = urllib.parse.urlsplit(target)
        # Bytes escaped in the query reach the answer's header as they are.
        path, query = url.path, urllib.parse.parse_qs(url.query, encoding="latin-1")
        keep = version == "HTTP/1.1" and headers.get("connection", "").lower() != "close"
        self.http10 = version == "HTTP/1.0"
        if self.http10 and headers.get("connection", "").lower() == "keep-alive":
            keep = True
        head = method == "HEAD"
        parts = path.strip("/").split("/")
        route = parts[0]
        if route == "echo":
            return self.send(200, b"" if head else raw + body, keep=keep)
        if route in ("sized", "norange", "range", "shortrange"):
            data = body_bytes(int(parts[1]))
            asked = headers.get("range", "")
            if route in ("range", "shortrange") and asked.startswith("bytes="):
                first, last = asked[6:].split("-")
                begin = max(len(data) - int(last), 0) if not first else int(first)
                end = len(data) - 1 if not first or not last else int(last)
                if route == "shortrange":
                    end = begin + 9  # ten bytes, whatever was asked
                return self.send(206, b"" if head else data[begin:end + 1], keep=keep, headers=[
                    f"Content-Range: bytes {begin}-{end}/{len(data)}", "Accept-Ranges: bytes"])
            if head:
                self.request.sendall(f"HTTP/1.1 200 OK\r\nContent-Length: {len(data)}\r\n"
                                     f"{'' if keep else 'Connection: close'}\r\n\r\n".encode())
                return keep
            return self.send(200, data, keep=keep)
        if route == "closes-next" and self.served:
            return False  # a kept connection closed instead of an answer
        if route == "closes-next":
            return self.send(200, body_bytes(int(parts[1])), keep=keep)
        if route == "close":
            # A body without a length, ended by the close right after it.
            self.request.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + body_bytes(int(parts[1])))
            return False
        if route == "chunked":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n")
            time.sleep(0.05)
            self.request.sendall(b"6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n")
            return keep
        if route == "redirect":
            code = query.get("code", ["302"])[0]
            return self.send(int(code), b"moved", keep=keep, headers=[f"Location: {query['to'][0]}"])
        if route == "loop":
            return self.send(302, b"", keep=keep, headers=[f"Location: /loop/{int(parts[1]) + 1}"])
        if route == "status":
            return self.send(int(parts[1]), b"status body", keep=keep)
        if route == "slow":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")
            self.request.settimeout(120)  # only a client that never goes meets it
            while self.request.recv(65536):
                pass
            return False
        if route == "hostile":
            if parts[1] in HOSTILE:
                self.request.sendall(HOSTILE[parts[1]])
            else:
                hostile_answers.answer(self.request, parts[1])
            return False
        if route == "basic":
            return self.basic(headers, keep)
        if route.startswith("digest"):
            return self.digest(method, headers, keep, route == "digest-authint")
        if route.startswith("ntlm"):
            return self.ntlm(headers, keep, route == "ntlm-bad", body)
        return self.send(404, b"no such route", keep=keep)

    def basic(self, headers, keep):
        expected = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
        if headers.get("authorization") == expected:
            return self.send(200, b"basic ok", keep=keep)
        return self.send(401, b"who are you", keep=keep, headers=['WWW-Authenticate: Basic realm="kf"'])

    def digest(self, method, headers, keep, auth_int_only):
        qop = "auth-int" if auth_int_only else "auth,auth-int"
        challenge = f'Digest realm="{REALM}", qop="{qop}", nonce="{NONCE}", opaque="{OPAQUE}"'
        value = headers.get("authorization", "")
        if value.startswith("Digest "):
            fields = dict(urllib.request.parse_keqv_list(urllib.request.parse_http_list(value[7:])))
            md5 = lambda text: hashlib.md5(text.encode()).hexdigest()
            ha1 = md5(f"{USER}:{REALM}:{PASSWORD}")
            ha2 = md5(f"{method}:{fields.get('uri')}")
            expected = md5(f"{ha1}:{NONCE}:{fields.get('nc')}:{fields.get('cnonce')}:auth:{ha2}")
            if (fields.get("response") == expected and fields.get("qop") == "auth" and
                    fields.get("nc") == "00000001" and fields.get("opaque") == OPAQUE):
                return self.send(200, b"digest ok", keep=keep)
        return self.send(401, b"", keep=keep, headers=[f"WWW-Authenticate: {challenge}"])

    def ntlm(self, headers, keep, malformed, body):
        value = headers.get("authorization", "")
        if not value.startswith("NTLM "):
            return self.send(401, b"", keep=keep, headers=["WWW-Authenticate: Basic realm=\"kf\"",
                                                           "WWW-Authenticate: NTLM"])
        message = base64.b64decode(value[5:])
        kind = struct.unpack_from("<I", message, 8)[0]
        if kind == 1:
            self.ntlm_challenge = os.urandom(8)
            return self.send(401, b"", keep=True, headers=[
                "WWW-Authenticate: NTLM " + base64.b64encode(challenge_message(self.ntlm_challenge, malformed)).decode()])
        signed = ntlm_user(message, self.ntlm_challenge) if kind == 3 and not malformed else None
        if signed:
            return self.send(200, f"ntlm ok {signed}".encode() + body, keep=keep)
        return self.send(401, b"type 3 refused", keep=keep)


class NtlmProxy(Handler):
    """Asks for NTLM as a proxy (407) before it answers a request."""

    def answer(self, method, target, version, headers, raw, body):
        self.http10 = version == "HTTP/1.0"
        value = headers.get("proxy-authorization", "")
        message = base64.b64decode(value[5:]) if value.startswith("NTLM ") else b""
        kind = struct.unpack_from("<I", message, 8)[0] if len(message) >= 12 else 0
        if kind == 1:
            self.ntlm_challenge = os.urandom(8)
            challenge = base64.b64encode(challenge_message(self.ntlm_challenge, False)).decode()
            return self.send(407, b"", keep=True, headers=["Proxy-Authenticate: NTLM " + challenge])
        if kind == 3 and ntlm_user(message, self.ntlm_challenge):
            return super().answer(method, target, version, headers, raw, body)
        return self.send(407, b"proxy says no", keep=version == "HTTP/1.1",
                         headers=["Proxy-Authenticate: NTLM"])


def ntlm_user(message, challenge):
    """The "DOMAIN\\user" of an NTLMv2 authenticate message for USER and PASSWORD
    that answers Challenge without an LM response; None otherwise."""
    if not challenge:
        return None
    def field(offset):
        length, _, start = struct.unpack_from("<HHI", message, offset)
        return message[start:start + length]
    domain, user = field(28).decode("utf-16-le"), field(36).decode("utf-16-le")
    lm, nt = field(12), field(20)
    v2 = hmac.new(NT_HASH, (user.upper() + domain).encode("utf-16-le"), "md5").digest()
    proof = hmac.new(v2, challenge + nt[16:], "md5").digest()
    return f"{domain}\\{user}" if proof == nt[:16] and not lm and user == USER else None


def challenge_message(challenge, malformed):
    name = "KFDOM".encode("utf-16-le")
    info = b""
    for kind, text in ((2, "KFDOM"), (1, "KFSERVER")):
        data = text.encode("utf-16-le")
        info += struct.pack("<HH", kind, len(data)) + data
    info += struct.pack("<HH", 0, 0)
    info_offset = 48 + len(name)
    if malformed:
        info_offset += 1000  # the target information lies beyond the message
    flags = 0x00818205
    return (b"NTLMSSP\0" + struct.pack("<IHHI", 2, len(name), len(name), 48) + struct.pack("<I", flags) +
            challenge + b"\0" * 8 + struct.pack("<HHI", len(info), len(info), info_offset) + name + info)


def recv_exact(sock, count):
    data = b""
    while len(data) < count:
        more = sock.recv(count - len(data))
        if not more:
            raise ConnectionError("closed")
        data += more
    return data


def recv_until_zero(sock):
    data = b""
    while (byte := recv_exact(sock, 1)) != b"\0":
        data += byte
    return data


class Socks(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            version = recv_exact(self.request, 1)[0]
            target = self.socks4() if version == 4 else self.socks5() if version == 5 else None
            if target:
                self.relay(target)
        except (ConnectionError, OSError):
            pass

    def socks4(self):
        _, port, address = struct.unpack(">BH4s", recv_exact(self.request, 7))
        recv_until_zero(self.request)  # the user id
        host = socket.inet_ntoa(address)
        if address[:3] == b"\0\0\0" and address[3] != 0:
            host = recv_until_zero(self.request).decode()
        target = socket.create_connection((host, port))
        self.request.sendall(b"\0\x5a" + struct.pack(">H", port) + address)
        return target

    def socks5(self):
        count = recv_exact(self.request, 1)[0]
        methods = recv_exact(self.request, count)
        if count != 1:
            return None  # this client offers exactly one method
        if methods == b"\2":
            self.request.sendall(b"\5\2")
            recv_exact(self.request, 1)
            user = recv_exact(self.request, recv_exact(self.request, 1)[0])
            password = recv_exact(self.request, recv_exact(self.request, 1)[0])
            if (user, password) != (b"socksuser", b"sockspw"):
                self.request.sendall(b"\1\1")
                return None
            self.request.sendall(b"\1\0")
        else:
            self.request.sendall(b"\5\0")
        _, command, _, kind = recv_exact(self.request, 4)
        if kind != 3:
            return None  # this client always sends a name
        host = recv_exact(self.request, recv_exact(self.request, 1)[0]).decode()
        port = struct.unpack(">H", recv_exact(self.request, 2))[0]
        if host == "long.reply":
            name = b"n" * 255
            answer = b"HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\nsocks ok"
            self.request.sendall(b"\5\0\0\3" + bytes([255]) + name + struct.pack(">H", port) + answer)
            return None
        target = socket.create_connection((host, port))
        self.request.sendall(b"\5\0\0\1" + socket.inet_aton("127.0.0.1") + struct.pack(">H", port))
        return target

    def relay(self, target):
        import selectors
        with target, selectors.DefaultSelector() as selector:
            selector.register(self.request, selectors.EVENT_READ, target)
            selector.register(target, selectors.EVENT_READ, self.request)
            while True:
                for key, _ in selector.select():
                    data = key.fileobj.recv(65536)
                    if not data:
                        return
                    key.data.sendall(data)


class Tunnel(socketserver.BaseRequestHandler):
    """A CONNECT proxy. AUTH: None (anyone), or the schemes it offers; it
    accepts only the last of them (Digest when offered: the strongest).
    HTTP10: it answers as HTTP/1.0 and closes after a 407."""
    AUTH, HTTP10 = None, False

    def handle(self):
        try:
            buffer = b""
            while True:
                while b"\r\n\r\n" not in buffer:
                    data = self.request.recv(4096)
                    if not data:
                        return
                    buffer += data
                head, buffer = buffer.split(b"\r\n\r\n", 1)
                lines = head.decode("latin-1").split("\r\n")
                _, target, _ = lines[0].split(" ")
                headers = {k.strip().lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
                host, port = target.rsplit(":", 1)
                version = "HTTP/1.0" if self.HTTP10 else "HTTP/1.1"
                refused = self.refusal(headers)
                if refused:
                    offers = "".join(f"Proxy-Authenticate: {o}\r\n" for o in refused)
                    page = b"authenticate first"
                    self.request.sendall(f"{version} 407 Proxy Authentication Required\r\n{offers}"
                                         f"Content-Length: {len(page)}\r\n\r\n".encode() + page)
                    if self.HTTP10:
                        return
                    continue
                established = f"{version} 200 Connection established\r\n\r\n".encode()
                if host == "framed.test":
                    # A length or chunks named in the 200 frame nothing.
                    established = (f"{version} 200 Connection established\r\nContent-Length: 1000\r\n"
                                   "Transfer-Encoding: chunked\r\n\r\n").encode()
                if host in ("inline.test", "framed.test"):
                    page = self.inline_page()
                    self.request.sendall(established + f"HTTP/1.0 200 OK\r\nContent-Length: {len(page)}\r\n\r\n"
                                                       .encode() + page)
                    return
                target = socket.create_connection((host, int(port)))
                self.request.sendall(established)
                if buffer:
                    target.sendall(buffer)
                Socks.relay(self, target)
                return
        except (ConnectionError, OSError):
            pass

    def refusal(self, headers):
        """The schemes to offer in a 407, or None when the request may pass."""
        if not self.AUTH or self.authorized(headers.get("proxy-authorization", "")):
            return None
        return self.offers()

    def inline_page(self):
        return b"tunnel ok"

    def offers(self):
        return ['Basic realm="proxy"' if a == "Basic" else f'Digest realm="{REALM}", qop="auth", nonce="{NONCE}"'
                for a in self.AUTH]

    def authorized(self, value):
        if self.AUTH[-1] == "Basic":
            return value == "Basic " + base64.b64encode(b"proxyuser:proxypw").decode()
        if not value.startswith("Digest "):
            return False
        fields = dict(urllib.request.parse_keqv_list(urllib.request.parse_http_list(value[7:])))
        md5 = lambda text: hashlib.md5(text.encode()).hexdigest()
        ha1, ha2 = md5(f"proxyuser:{REALM}:proxypw"), md5(f"CONNECT:{fields.get('uri')}")
        return fields.get("response") == md5(f"{ha1}:{NONCE}:{fields.get('nc')}:{fields.get('cnonce')}:auth:{ha2}")


class OpenTunnel(Tunnel):
    pass


class AuthTunnel(Tunnel):
    AUTH = ["Basic", "Digest"]


class Http10Tunnel(Tunnel):
    AUTH, HTTP10 = ["Basic"], True


class NtlmTunnel(Tunnel):
    challenge, kept = None, False

    def refusal(self, headers):
        value = headers.get("proxy-authorization", "")
        message = base64.b64decode(value[5:]) if value.startswith("NTLM ") else b""
        kind = struct.unpack_from("<I", message, 8)[0] if len(message) >= 12 else 0
        if kind == 1:
            self.kept = headers.get("proxy-connection", "").lower() == "keep-alive"
            self.challenge = os.urandom(8)
            return ["NTLM " + base64.b64encode(challenge_message(self.challenge, False)).decode()]
        if kind == 3 and ntlm_user(message, self.challenge):
            return None
        return ["NTLM"]

    def inline_page(self):
        return b"ntlm tunnel" + (b", kept" if self.kept else b"")


class EndlessPageTunnel(socketserver.BaseRequestHandler):
    """Answers CONNECT with a 407 whose chunked page never ends."""

    def handle(self):
        try:
            while b"\r\n\r\n" not in self.request.recv(4096):
                pass
            self.request.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                                 b"Proxy-Authenticate: Basic realm=\"proxy\"\r\nTransfer-Encoding: chunked\r\n\r\n")
            while True:
                self.request.sendall(b"400\r\n" + b"p" * 1024 + b"\r\n")
        except (ConnectionError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv):
    servers = [Server(("127.0.0.1", 0), handler) for handler in
               (Handler, Handler, Socks, OpenTunnel, AuthTunnel, Http10Tunnel, NtlmTunnel, NtlmProxy,
                EndlessPageTunnel)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    refused = refused_port()
    env = dict(os.environ,
               KF_HTTP_PORT=str(servers[0].server_address[1]),
               KF_HTTP_PORT2=str(servers[1].server_address[1]),
               KF_SOCKS_PORT=str(servers[2].server_address[1]),
               KF_TUNNEL_PORT=str(servers[3].server_address[1]),
               KF_TUNNEL_AUTH_PORT=str(servers[4].server_address[1]),
               KF_TUNNEL_HTTP10_PORT=str(servers[5].server_address[1]),
               KF_TUNNEL_NTLM_PORT=str(servers[6].server_address[1]),
               KF_NTLM_PROXY_PORT=str(servers[7].server_address[1]),
               KF_TUNNEL_ENDLESS_PORT=str(servers[8].server_address[1]),
               KF_HTTP_REFUSED_PORT=str(refused.getsockname()[1]))
    try:
        return subprocess.run(argv[1:], env=env).returncode
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()
        refused.close()


if __name__ == "__main__":
    import urllib.request  # parse_http_list and parse_keqv_list for the Digest fields
    sys.exit(main(sys.argv))
