#!/usr/bin/env python3
"""A loopback HTTP server for the download benchmark: GET /N answers N MiB
of zeros with a Content-Length, as fast as the socket takes them. Writes
its port to the file named by its argument."""
import socket
import socketserver
import sys

BLOCK = bytes(1 << 20)


class Source(socketserver.StreamRequestHandler):
    def handle(self):
        request = self.rfile.readline().split()
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        size = int(request[1].strip(b"/")) << 20
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % size)
        for _ in range(size >> 20):
            self.wfile.write(BLOCK)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Source)
    with open(sys.argv[1], "w") as port_file:
        port_file.write(str(server.server_address[1]))
    server.serve_forever()
