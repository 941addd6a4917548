#!/usr/bin/env python3
"""Runs a test program with the loopback servers its tests talk to, all on
free ports of 127.0.0.1, named to the program by environment variables:

KF_NET_TALK_PORT      a server that reads one command line, then:
                        ECHO        echoes everything until the peer closes
                        SPLIT       sends "one\\r", pauses, "\\ntwo\\r\\nthr", closes
                        SOURCE n    sends n bytes as fast as it can, closes
                        SILENT      reads until the peer closes, says nothing
KF_NET_BLACKHOLE_PORT a listener whose queue is full: connects never finish
KF_NET_REFUSED_PORT   a port nothing listens on

Usage: loopback_servers.py COMMAND [ARGS...]; exits with COMMAND's code.
ctest runs the socket tests this way; by hand:
  tests/net/loopback_servers.py scripts/wine-run build/win64/tests/net/net_tests.exe"""
import os
import socket
import socketserver
import subprocess
import sys
import threading
import time


class Talk(socketserver.StreamRequestHandler):
    rbufsize = 0  # the command line is read alone; what follows stays in the socket

    def handle(self):
        try:
            words = self.rfile.readline().split()
            if not words:
                return
            getattr(self, "do_" + words[0].decode("ascii").lower())(*words[1:])
        except (ConnectionError, OSError):
            pass  # a client that aborts resets the connection

    def do_echo(self):
        while data := self.request.recv(65536):
            self.request.sendall(data)

    def do_split(self):
        self.request.sendall(b"one\r")
        time.sleep(0.2)
        self.request.sendall(b"\ntwo\r\nthr")

    def do_source(self, count):
        self.request.sendall(bytes(i % 251 for i in range(int(count))))

    def do_silent(self):
        while self.request.recv(65536):
            pass


class TalkServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def blackhole():
    """A listener with a backlog of 0 whose queue is filled: the kernel then
    drops further connection requests, so a connect stays pending."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(3):
        filler = socket.socket()
        filler.setblocking(False)
        try:
            filler.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        fillers.append(filler)
    return port, [listener] + fillers


def refused_port():
    """A socket holding a port of 127.0.0.1 where nothing listens: bound and
    never listening, so that a connection there is refused. The caller keeps
    it open while its program runs: a port closed again could be taken
    meanwhile by a server of another test program running beside it."""
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    return holder


def main(argv):
    talk = TalkServer(("127.0.0.1", 0), Talk)
    threading.Thread(target=talk.serve_forever, daemon=True).start()
    hole_port, hole_sockets = blackhole()
    refused = refused_port()
    env = dict(os.environ,
               KF_NET_TALK_PORT=str(talk.server_address[1]),
               KF_NET_BLACKHOLE_PORT=str(hole_port),
               KF_NET_REFUSED_PORT=str(refused.getsockname()[1]))
    try:
        return subprocess.run(argv[1:], env=env).returncode
    finally:
        talk.shutdown()
        talk.server_close()
        for s in hole_sockets + [refused]:
            s.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
